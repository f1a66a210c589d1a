#include "model/editJournal.h"

#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QtGlobal>

namespace fs = std::filesystem;
using namespace holter::binio;

namespace {

constexpr std::string_view kMagic = "HOLTERJ1";
constexpr uint8_t kInPlace = 0, kWhole = 1;
// Far above what an edit of a 48-hour study keeps (every record of it, the
// class file): a bigger file is no journal of ours.
constexpr uintmax_t kMaxJournalBytes = uintmax_t{1} << 31;

// Tells the bytes an edit wrote from any others: a CRC-32 and an Adler-32.
uint64_t digest(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    uLong crc = crc32(0L, Z_NULL, 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (size_t done = 0; done < bytes.size();) {
        const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, p + done, n);
        adler = adler32(adler, p + done, n);
        done += n;
    }
    return (static_cast<uint64_t>(crc) << 32) | static_cast<uint32_t>(adler);
}

uint32_t checksum(std::string_view bytes)
{
    return static_cast<uint32_t>(digest(bytes) >> 32);
}

template <typename T>
void append(std::string& out, T value)
{
    unsigned char b[sizeof(T)];
    put(b, value);
    out.append(reinterpret_cast<const char*>(b), sizeof b);
}

// Reads the journal's fields; every read is bounded by what is left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest(bytes) {}
    bool ok() const { return good; }
    bool atEnd() const { return rest.empty(); }
    template <typename T>
    T take()
    {
        const std::string_view b = bytes(sizeof(T));
        if (b.size() < sizeof(T))
            return T{};
        return get<T>(reinterpret_cast<const unsigned char*>(b.data()));
    }
    std::string_view bytes(uint64_t n)
    {
        if (!good || n > rest.size()) {
            good = false;
            return {};
        }
        const std::string_view out = rest.substr(0, n);
        rest.remove_prefix(n);
        return out;
    }

private:
    std::string_view rest;
    bool good = true;
};

bool readWhole(const fs::path& path, std::string& out)
{
    holter::StdioFile f;
    if (!f.open(path.string(), "rb"))
        return false;
    const int64_t size = f.size();
    if (size < 0)
        return false;
    out.resize(static_cast<size_t>(size));
    return f.read(out.data(), out.size()) == out.size() && f.close();
}

// A name the journal may put back: a file of its own study, in its folder.
bool ownFile(const fs::path& journal, std::string_view name)
{
    const std::string stem = journal.stem().string() + ".";
    return name.size() > stem.size() && name.starts_with(stem) && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

void removeJournal(const fs::path& path) noexcept
{
    std::error_code ec;
    fs::remove(path, ec);
    holter::fsutil::syncFolderOf(path);
}

// The old bytes of every place, each file synced.
void putBack(const fs::path& path, int64_t sizeBefore, const std::vector<std::pair<int64_t, std::string_view>>& places)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw holter::FileError("error opening file", path.string(), errno);
    auto fail = [&] {
        const int code = errno;
        ::close(fd);
        throw holter::FileError("error writing file", path.string(), code);
    };
    for (const auto& [offset, bytes] : places) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail();
            done += static_cast<size_t>(n);
        }
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > sizeBefore && ::ftruncate(fd, sizeBefore) != 0)
        fail();
    if (::fsync(fd) != 0)
        fail();
    ::close(fd);
}

// Whether every place of the file holds what the edit wrote there.
bool holdsAll(const fs::path& path, const std::vector<std::pair<int64_t, std::string_view>>& places,
              const std::vector<std::pair<size_t, uint64_t>>& written)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes;
    bool all = true;
    for (size_t i = 0; all && i < places.size(); ++i) {
        const auto [length, expected] = written[i];
        bytes.assign(length, '\0');
        size_t done = 0;
        while (done < length) {
            const ssize_t n =
                ::pread(fd, bytes.data() + done, length - done, places[i].first + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        all = done == length && digest(bytes) == expected;
    }
    ::close(fd);
    return all;
}

} // namespace

TEditJournal::TEditJournal(const fs::path& studyFile) : path(pathFor(studyFile)) {}

fs::path TEditJournal::pathFor(const fs::path& studyFile)
{
    return fs::path(studyFile).replace_extension(".journal");
}

bool TEditJournal::awaitsFiles() const noexcept
{
    for (const auto& [name, file] : files)
        if (file.whole && !file.replaced)
            return true;
    return false;
}

TEditJournal::KeptFile& TEditJournal::kept(const fs::path& file, bool whole)
{
    const std::string name = file.filename().string();
    const auto found = files.find(name);
    if (found != files.end())
        return found->second;
    KeptFile& k = files[name];
    k.whole = whole;
    if (!whole) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        k.sizeBefore = ec ? 0 : static_cast<int64_t>(size);
    }
    return k;
}

void TEditJournal::keepBytes(const fs::path& file, int64_t offset, std::string_view oldBytes,
                             std::string_view newBytes)
{
    KeptFile& k = kept(file, false);
    auto [place, added] = k.places.try_emplace(offset);
    if (added)
        place->second.oldBytes = oldBytes;
    place->second.newDigest = digest(newBytes);
    dirty = true;
}

void TEditJournal::keepFile(const fs::path& file, std::string_view newContent)
{
    const bool known = files.contains(file.filename().string());
    KeptFile& k = kept(file, true);
    if (!known) {
        std::error_code ec;
        k.existed = fs::exists(fs::symlink_status(file, ec));
        if (k.existed && !readWhole(file, k.oldContent)) {
            files.erase(file.filename().string());
            throw holter::FileError("error reading file", file.string(), errno);
        }
    }
    k.newDigest = digest(newContent);
    k.replaced = false;
    dirty = true;
}

void TEditJournal::fileReplaced(const fs::path& file)
{
    const auto found = files.find(file.filename().string());
    if (found != files.end())
        found->second.replaced = true;
}

std::string TEditJournal::serialize() const
{
    std::string out(kMagic);
    append<uint32_t>(out, static_cast<uint32_t>(files.size()));
    for (const auto& [name, file] : files) {
        append<uint16_t>(out, static_cast<uint16_t>(name.size()));
        out += name;
        append<uint8_t>(out, file.whole ? kWhole : kInPlace);
        if (file.whole) {
            append<uint8_t>(out, file.existed ? 1 : 0);
            append<uint64_t>(out, file.oldContent.size());
            out += file.oldContent;
            append<uint64_t>(out, file.newDigest);
            continue;
        }
        append<int64_t>(out, file.sizeBefore);
        append<uint32_t>(out, static_cast<uint32_t>(file.places.size()));
        for (const auto& [offset, place] : file.places) {
            append<int64_t>(out, offset);
            append<uint32_t>(out, static_cast<uint32_t>(place.oldBytes.size()));
            append<uint64_t>(out, place.newDigest);
            out += place.oldBytes;
        }
    }
    append<uint32_t>(out, checksum(out));
    return out;
}

void TEditJournal::write()
{
    if (!dirty)
        return;
    holter::fsutil::atomicReplace(path, serialize());
    written = true;
    dirty = false;
}

void TEditJournal::finish() noexcept
{
    if (written)
        removeJournal(path);
    files.clear();
    written = false;
    dirty = false;
}

TEditJournal::Recovery TEditJournal::recover(const fs::path& studyFile)
{
    const fs::path path = pathFor(studyFile);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return Recovery::None;
    const fs::path folder = path.parent_path();

    struct InPlace {
        int64_t sizeBefore = 0;
        std::vector<std::pair<int64_t, std::string_view>> places;
        std::vector<std::pair<size_t, uint64_t>> newDigests;  // length, digest, by place
    };
    struct Whole {
        bool existed = false;
        std::string_view oldContent;
        uint64_t newDigest = 0;
    };
    std::map<fs::path, InPlace> inPlace;
    std::map<fs::path, Whole> whole;

    std::string bytes;
    const auto size = fs::file_size(path, ec);
    bool valid = !ec && size <= kMaxJournalBytes && readWhole(path, bytes) && bytes.size() > kMagic.size() + 4
                 && std::string_view(bytes).starts_with(kMagic);
    if (valid) {
        const std::string_view body = std::string_view(bytes).substr(0, bytes.size() - 4);
        Reader tail(std::string_view(bytes).substr(body.size()));
        valid = tail.take<uint32_t>() == checksum(body);
        Reader r(body.substr(kMagic.size()));
        const uint32_t count = valid ? r.take<uint32_t>() : 0;
        for (uint32_t i = 0; valid && i < count && r.ok(); ++i) {
            const std::string_view name = r.bytes(r.take<uint16_t>());
            const fs::path file = folder / std::string(name);
            valid = ownFile(path, name);
            if (r.take<uint8_t>() == kWhole) {
                Whole& w = whole[file];
                w.existed = r.take<uint8_t>() != 0;
                w.oldContent = r.bytes(r.take<uint64_t>());
                w.newDigest = r.take<uint64_t>();
                continue;
            }
            InPlace& p = inPlace[file];
            p.sizeBefore = r.take<int64_t>();
            const uint32_t n = r.take<uint32_t>();
            for (uint32_t j = 0; j < n && r.ok(); ++j) {
                const int64_t offset = r.take<int64_t>();
                const uint32_t length = r.take<uint32_t>();
                const uint64_t newDigest = r.take<uint64_t>();
                p.places.emplace_back(offset, r.bytes(length));
                p.newDigests.emplace_back(length, newDigest);
                // Only bytes the file held before the edit were overwritten.
                valid = valid && offset >= 0 && p.sizeBefore >= 0 && length <= p.sizeBefore
                        && offset <= p.sizeBefore - static_cast<int64_t>(length);
            }
        }
        valid = valid && r.ok() && r.atEnd();
    }
    if (!valid) {
        // Cut or damaged while it was written: nothing had been overwritten.
        qWarning("Edit journal \"%s\" is incomplete and was discarded", path.c_str());
        removeJournal(path);
        return Recovery::Discarded;
    }

    bool complete = true;
    for (const auto& [file, p] : inPlace)
        complete = complete && holdsAll(file, p.places, p.newDigests);
    for (const auto& [file, w] : whole) {
        std::string content;
        complete = complete && readWhole(file, content) && digest(content) == w.newDigest;
    }
    if (complete) {
        for (const auto& [file, p] : inPlace)
            holter::fsutil::syncFile(file);
        for (const auto& [file, w] : whole)
            holter::fsutil::syncFile(file);
        holter::fsutil::syncFolderOf(path);
        qWarning("Edit journal \"%s\": the edit had reached every file and is kept", path.c_str());
        removeJournal(path);
        return Recovery::Completed;
    }

    for (const auto& [file, p] : inPlace)
        putBack(file, p.sizeBefore, p.places);
    for (const auto& [file, w] : whole) {
        if (w.existed) {
            holter::fsutil::atomicReplace(file, w.oldContent);
        } else {
            fs::remove(file, ec);
            holter::fsutil::syncFolderOf(file);
        }
    }
    qWarning("Edit journal \"%s\": the interrupted edit was undone", path.c_str());
    removeJournal(path);
    return Recovery::RolledBack;
}
