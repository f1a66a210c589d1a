#include "model/zipFileExtractor.h"

#include "model/dosDateTime.h"
#include "platform/errors.h"
#include "platform/stdioFile.h"

#include <unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using holter::ArchiveError;
using holter::FileError;
using holter::StdioFile;

namespace {

constexpr size_t kTransferSize = 16384;
constexpr size_t kMaxNameLength = 256;
constexpr int kCaseInsensitive = 2;

unzFile handleOf(void* archive)
{
    return static_cast<unzFile>(archive);
}

// The current entry opened for reading; closed once, also on the error path.
class OpenEntry {
public:
    explicit OpenEntry(unzFile uf) : uf_(uf), open_(unzOpenCurrentFile(uf) == UNZ_OK) {}
    ~OpenEntry()
    {
        if (open_)
            unzCloseCurrentFile(uf_);
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    bool isOpen() const { return open_; }
    // False when the data did not match the entry's checksum.
    bool close()
    {
        open_ = false;
        return unzCloseCurrentFile(uf_) == UNZ_OK;
    }

private:
    unzFile uf_;
    bool open_;
};

void setWriteTime(const std::string& path, std::time_t t)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    // A file whose time cannot be set keeps the time it has.
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

TZipFileExtractor::TZipFileExtractor(const std::string& archivePath)
{
    unzFile uf = unzOpen(archivePath.c_str());
    if (!uf)
        throw ArchiveError("Cannot open zip file");
    archive = uf;
    try {
        unz_global_info info{};
        if (unzGetGlobalInfo(uf, &info) != UNZ_OK)
            throw ArchiveError("Cannot read zip file");
        fileCount = static_cast<int>(info.number_entry);
        currentIndex = 0;
        if (info.size_comment > 0) {
            std::vector<char> text(info.size_comment + 1);
            const int n = unzGetGlobalComment(uf, text.data(), static_cast<uLong>(text.size()));
            if (n < 0 || static_cast<uLong>(n) != info.size_comment)
                throw ArchiveError("Cannot read zip file");
            comment.assign(text.data(), info.size_comment);
        }
    } catch (...) {
        unzClose(uf);
        archive = nullptr;
        throw;
    }
}

TZipFileExtractor::~TZipFileExtractor()
{
    if (archive)
        unzClose(handleOf(archive));
}

std::string TZipFileExtractor::GetNextFilename()
{
    // The library leaves a name that fills the buffer unterminated; the last
    // byte is kept for the terminator.
    char name[kMaxNameLength + 1] = {};
    unz_file_info info{};
    if (unzGetCurrentFileInfo(handleOf(archive), &info, name, kMaxNameLength, nullptr, 0, nullptr, 0)
        != UNZ_OK)
        throw ArchiveError("Cannot read zip file");
    return name;
}

void TZipFileExtractor::ExtractNextFile(const std::string& targetPath)
{
    if (currentIndex >= fileCount)
        return;
    extractCurrentFile(targetPath);
    if (currentIndex < fileCount - 1 && unzGoToNextFile(handleOf(archive)) != UNZ_OK)
        throw ArchiveError("Cannot read zip file");
    ++currentIndex;
}

bool TZipFileExtractor::locate(const std::string& name)
{
    // A name longer than any stored name matches nothing.
    if (name.empty() || name.size() > kMaxNameLength - 1)
        return false;
    const int rc = unzLocateFile(handleOf(archive), name.c_str(), kCaseInsensitive);
    if (rc == UNZ_END_OF_LIST_OF_FILE)
        return false;
    if (rc != UNZ_OK)
        throw ArchiveError("Cannot read zip file");
    return true;
}

bool TZipFileExtractor::LocateAndExtractFile(const std::string& name, const std::string& targetPath,
                                             std::uint64_t maxBytes)
{
    if (!locate(name))
        return false;
    extractCurrentFile(targetPath, maxBytes);
    return true;
}

bool TZipFileExtractor::LocateAndReadStart(const std::string& name, std::size_t count, std::string& start,
                                           std::uint64_t& declaredSize)
{
    if (!locate(name))
        return false;
    unzFile uf = handleOf(archive);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw ArchiveError("Cannot read zip file");
    OpenEntry entry(uf);
    if (!entry.isOpen())
        throw ArchiveError("Cannot read zip file");
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const int n = unzReadCurrentFile(uf, bytes.data() + got, static_cast<unsigned>(count - got));
        if (n < 0)
            throw ArchiveError("Cannot read zip file");
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // The checksum covers the whole entry: it is tested when the entry is
    // extracted.
    bytes.resize(got);
    start = std::move(bytes);
    declaredSize = info.uncompressed_size;
    return true;
}

void TZipFileExtractor::extractCurrentFile(const std::string& targetPath, std::uint64_t maxBytes)
{
    unzFile uf = handleOf(archive);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw ArchiveError("Cannot read zip file");
    // Checked before a byte is written: an entry that inflates without end
    // must not fill the disk first.
    const std::uint64_t declared = info.uncompressed_size;
    if (declared > maxBytes)
        throw ArchiveError("Zip file entry too large");
    OpenEntry entry(uf);
    if (!entry.isOpen())
        throw ArchiveError("Cannot read zip file");

    StdioFile target;
    if (!target.open(targetPath, "wb"))
        throw FileError("error creating file");
    std::vector<char> buffer(kTransferSize);
    std::uint64_t written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0)
            throw ArchiveError("Cannot read zip file");
        if (n == 0)
            break;
        written += static_cast<std::uint64_t>(n);
        if (written > declared)
            throw ArchiveError("Zip file corrupted");
        target.write(buffer.data(), static_cast<size_t>(n));
    }
    if (written != declared)
        throw ArchiveError("Zip file corrupted");
    // On the device before anything lists the file.
    target.sync();
    if (!target.close())
        throw FileError("error writing file");
    setWriteTime(targetPath, holter::dostime::toUnixTime(static_cast<uint32_t>(info.dosDate)));

    if (!entry.close())
        throw ArchiveError("Zip file corrupted");
}
