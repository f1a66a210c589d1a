/*
 * Keeps a rollback journal for an edit that changes a study's files, and on a later opening
 * decides whether an interrupted edit finished, can be undone, or can be undone only in part.
 * During an edit, keepBytes and keepFile record the old bytes and the digests of the new ones in
 * the files map, either as in-place ranges or as whole-file replacements. write serializes them
 * into checksummed records between two identical contents records and replaces the journal on
 * disk, and finish removes it once the edit is done. recover parses either journal format,
 * compares every recorded place or file with the disk, and then keeps the edit or writes back the
 * old bytes. Files it cannot put back with certainty are reported, with copies taken through
 * keepCopy.
 */
#include "model/editJournal.h"

#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QtGlobal>

namespace fs = std::filesystem;
using namespace holter::binio;

namespace {

// recover picks parseV1 for a journal starting with kMagicV1; any other start goes to parse, which
// treats a missing kMagic as damage and looks for the first mark.
constexpr std::string_view kMagic = "HOLTERJ2";
constexpr std::string_view kMagicV1 = "HOLTERJ1";
// Starts every record of a kMagic journal, so parse can resynchronize after a damaged record by
// searching for the next occurrence.
constexpr std::string_view kMark = "JREC";
// Record kinds: the list of files, one in-place range, one whole file.
constexpr uint8_t kContents = 1, kPlace = 2, kWholeFile = 3;
// File modes, used in contents lists and in the kMagicV1 format.
constexpr uint8_t kInPlace = 0, kWhole = 1;
// Far above what an edit of a 48-hour study keeps (every record of it, the
// class file): a bigger file is no journal of ours.
constexpr uintmax_t kMaxJournalBytes = uintmax_t{1} << 31;
// The longest head a record of ours has (a name of at most 64 KB and the fields).
constexpr uint32_t kMaxHead = (1u << 16) + 64;

// Tells the bytes an edit wrote from any others: a CRC-32 and an Adler-32.
uint64_t digest(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    uLong crc = crc32(0L, Z_NULL, 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (size_t done = 0; done < bytes.size();) {
        // Fed in slices of at most 2^30 bytes because zlib takes a uInt length; both checksums
        // carry across slices, so the result equals a single pass. The CRC-32 fills the top half,
        // e.g. crc 0x1 and adler 0x2 give 0x0000000100000002.
        const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, p + done, n);
        adler = adler32(adler, p + done, n);
        done += n;
    }
    return (static_cast<uint64_t>(crc) << 32) | static_cast<uint32_t>(adler);
}

// The CRC-32 half of digest; it guards record heads and the kMagicV1 trailer.
uint32_t checksum(std::string_view bytes)
{
    return static_cast<uint32_t>(digest(bytes) >> 32);
}

template <typename T>
void append(std::string& out, T value)
{
    // Encoded with binio::put into exactly sizeof(T) bytes; Reader::take decodes it with the
    // matching get.
    unsigned char b[sizeof(T)];
    put(b, value);
    out.append(reinterpret_cast<const char*>(b), sizeof b);
}

void appendName(std::string& out, std::string_view name)
{
    // A 16-bit length followed by the name bytes, with no terminator; readers take it back as
    // bytes(take<uint16_t>()).
    append<uint16_t>(out, static_cast<uint16_t>(name.size()));
    out += name;
}

// mark, kind, head length, head, CRC-32 of kind to head, data.
void appendRecord(std::string& out, uint8_t kind, std::string_view head, std::string_view data)
{
    out += kMark;
    const size_t checked = out.size();
    append<uint8_t>(out, kind);
    append<uint32_t>(out, static_cast<uint32_t>(head.size()));
    out += head;
    // The CRC covers the kind, the head length and the head, but not the mark or the data. The
    // data is checked against the digest stored in the head, so a sound head still identifies a
    // record whose data was cut.
    append<uint32_t>(out, checksum(std::string_view(out).substr(checked)));
    out += data;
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
        // A short read gives T{} and leaves the reader failed; callers run a series of takes and
        // check ok() once afterwards.
        const std::string_view b = bytes(sizeof(T));
        if (b.size() < sizeof(T))
            return T{};
        return get<T>(reinterpret_cast<const unsigned char*>(b.data()));
    }
    std::string_view bytes(uint64_t n)
    {
        // Once failed, every later call returns an empty view, so reads past damage never touch
        // memory beyond the input.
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
    // A short read or a failed close returns false; an empty file yields an empty string and true.
    return f.read(out.data(), out.size()) == out.size() && f.close();
}

// A name the journal may put back: a file of its own study, in its folder.
bool ownFile(const fs::path& journal, std::string_view name)
{
    // The name must start with the journal's stem and a dot, have more after it, and contain no
    // '/' or NUL. For "s12.journal", "s12.ecg" passes, while "s12." and "s12.a/b" fail.
    const std::string stem = journal.stem().string() + ".";
    return name.size() > stem.size() && name.starts_with(stem) && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

void removeJournal(const fs::path& path) noexcept
{
    std::error_code ec;
    // Removal errors are ignored; the folder sync makes a removal durable.
    fs::remove(path, ec);
    holter::fsutil::syncFolderOf(path);
}

// One record's old bytes as the journal holds them: only bytes the file
// held before the edit were overwritten.
struct PlaceRecord {
    int64_t sizeBefore = 0;
    int64_t offset = 0;
    uint32_t length = 0;
    // recover compares the bytes now at the place with both digests to tell before from after.
    uint64_t oldDigest = 0;
    uint64_t newDigest = 0;
    std::optional<std::string_view> oldBytes;  // none when they failed their check
};
struct WholeRecord {
    // false means the edit created the file, so undoing it removes the file; the old content is
    // then empty.
    bool existed = false;
    uint64_t oldDigest = 0;
    uint64_t newDigest = 0;
    std::optional<std::string_view> oldContent;
};
bool placeFits(int64_t sizeBefore, int64_t offset, uint32_t length)
{
    // Written as offset <= sizeBefore - length rather than offset + length <= sizeBefore, so large
    // values cannot overflow. With sizeBefore 100 and length 4, offset 96 fits and 97 does not.
    return offset >= 0 && sizeBefore >= 0 && length <= sizeBefore
           && offset <= sizeBefore - static_cast<int64_t>(length);
}

using Contents = std::map<fs::path, std::pair<bool, uint32_t>>;  // file -> whole, records

// What a journal's bytes say, by file.
struct Parsed {
    // Every record read and checked, and the contents agree with them.
    bool intact = false;
    // Whether each file is replaced whole and how many records it has, when
    // a contents record read.
    std::optional<Contents> contents;
    // Records by file and offset; parse treats a second record at the same offset as damage and
    // keeps the first.
    std::map<fs::path, std::map<int64_t, PlaceRecord>> places;
    std::map<fs::path, WholeRecord> wholes;
};

// The previous build's journal: the same fields in one run, checked as a
// whole; nothing of it is known when the check fails.
Parsed parseV1(std::string_view bytes, const fs::path& journal)
{
    Parsed p;
    // The last four bytes are a CRC-32 of everything before them. A mismatch, a bad name, an
    // ill-fitting range or leftover bytes all return an empty Parsed, with no contents and intact
    // false.
    if (bytes.size() <= kMagicV1.size() + 4)
        return {};
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail(bytes.substr(body.size()));
    if (tail.take<uint32_t>() != checksum(body))
        return {};
    const fs::path folder = journal.parent_path();
    Reader r(body.substr(kMagicV1.size()));
    bool valid = true;
    const uint32_t count = r.take<uint32_t>();
    Contents contents;
    for (uint32_t i = 0; valid && i < count && r.ok(); ++i) {
        const std::string_view name = r.bytes(r.take<uint16_t>());
        const fs::path file = folder / std::string(name);
        valid = ownFile(journal, name);
        // A whole entry carries existed, the old content and the new digest; its old digest is
        // computed here because this format does not store one.
        if (r.take<uint8_t>() == kWhole) {
            WholeRecord& w = p.wholes[file];
            w.existed = r.take<uint8_t>() != 0;
            w.oldContent = r.bytes(r.take<uint64_t>());
            w.oldDigest = digest(*w.oldContent);
            w.newDigest = r.take<uint64_t>();
            contents[file] = {true, 1};
            continue;
        }
        // One sizeBefore is shared by all in-place ranges of the file.
        const int64_t sizeBefore = r.take<int64_t>();
        const uint32_t n = r.take<uint32_t>();
        for (uint32_t j = 0; j < n && r.ok(); ++j) {
            PlaceRecord place;
            place.sizeBefore = sizeBefore;
            place.offset = r.take<int64_t>();
            place.length = r.take<uint32_t>();
            place.newDigest = r.take<uint64_t>();
            place.oldBytes = r.bytes(place.length);
            place.oldDigest = digest(*place.oldBytes);
            valid = valid && placeFits(sizeBefore, place.offset, place.length);
            p.places[file].emplace(place.offset, place);
        }
        contents[file] = {false, n};
    }
    if (!valid || !r.ok() || !r.atEnd())
        return {};
    p.contents = std::move(contents);
    p.intact = true;
    return p;
}

// A journal of this build. A record that fails its check is passed over:
// reading goes on at the next mark.
Parsed parse(std::string_view bytes, const fs::path& journal)
{
    Parsed p;
    const fs::path folder = journal.parent_path();
    // Without the magic the journal already counts as damaged, and reading starts at the first
    // mark anywhere in it.
    bool damaged = !bytes.starts_with(kMagic);
    std::vector<Contents> contents;
    for (size_t at = damaged ? bytes.find(kMark) : kMagic.size(); at < bytes.size();) {
        // Resumes at the next mark after the current position, so garbage, or a false mark inside
        // data, is skipped one mark at a time.
        const auto retry = [&] { return bytes.find(kMark, at + 1); };
        Reader r(bytes.substr(at));
        const bool marked = r.bytes(kMark.size()) == kMark;
        const uint8_t kind = r.take<uint8_t>();
        const uint32_t headLength = r.take<uint32_t>();
        // The head read is capped at kMaxHead, so a corrupt length cannot swallow the rest of the
        // journal; a length above the cap is rejected just below.
        const std::string_view head = r.bytes(std::min(headLength, kMaxHead));
        const uint32_t crc = r.take<uint32_t>();
        if (!marked || !r.ok() || headLength > kMaxHead
            || crc != checksum(bytes.substr(at + kMark.size(), 1 + 4 + head.size()))) {
            damaged = true;
            at = retry();
            continue;
        }
        // The data follows the mark (4), kind (1), length (4), head and CRC (4): a 30-byte head
        // puts it 43 bytes past the mark.
        const size_t dataAt = at + kMark.size() + 1 + 4 + head.size() + 4;
        Reader h(head);
        if (kind == kContents) {
            Contents files;
            const uint32_t count = h.take<uint32_t>();
            bool sound = true;
            for (uint32_t i = 0; sound && i < count && h.ok(); ++i) {
                const std::string_view name = h.bytes(h.take<uint16_t>());
                const bool whole = h.take<uint8_t>() == kWhole;
                const uint32_t records = h.take<uint32_t>();
                sound = ownFile(journal, name) && (!whole || records == 1);
                files[folder / std::string(name)] = {whole, records};
            }
            // A bad contents entry only marks the journal damaged. Because its head passed the
            // CRC, reading still moves past it; a contents record carries no data.
            if (sound && h.ok() && h.atEnd())
                contents.push_back(std::move(files));
            else
                damaged = true;
            at = dataAt;
            continue;
        }
        const std::string_view name = h.bytes(h.take<uint16_t>());
        PlaceRecord place;
        WholeRecord whole;
        uint64_t dataLength = 0;
        uint64_t oldDigest = 0;
        bool sound = false;
        if (kind == kPlace) {
            place.sizeBefore = h.take<int64_t>();
            place.offset = h.take<int64_t>();
            place.length = h.take<uint32_t>();
            place.oldDigest = oldDigest = h.take<uint64_t>();
            place.newDigest = h.take<uint64_t>();
            dataLength = place.length;
            sound = placeFits(place.sizeBefore, place.offset, place.length);
        } else if (kind == kWholeFile) {
            whole.existed = h.take<uint8_t>() != 0;
            dataLength = h.take<uint64_t>();
            whole.oldDigest = oldDigest = h.take<uint64_t>();
            whole.newDigest = h.take<uint64_t>();
            // A record for a file the edit created must carry no old content.
            sound = whole.existed || dataLength == 0;
        }
        if (!sound || !h.ok() || !h.atEnd() || !ownFile(journal, name)) {
            damaged = true;
            at = retry();
            continue;
        }
        // The head holds: the record is known even when its data is cut or
        // damaged.
        const bool present = dataLength <= bytes.size() - dataAt;
        const std::string_view data = present ? bytes.substr(dataAt, dataLength) : std::string_view{};
        std::optional<std::string_view> old;
        // Old bytes are kept only when they match the head's digest; otherwise the record is known
        // but cannot be restored from.
        if (present && digest(data) == oldDigest)
            old = data;
        const fs::path file = folder / std::string(name);
        bool fresh = false;
        if (kind == kPlace) {
            place.oldBytes = old;
            // The first record for a file and offset wins; a duplicate sets fresh to false and
            // counts as damage.
            fresh = p.places[file].emplace(place.offset, place).second;
        } else {
            whole.oldContent = old;
            fresh = p.wholes.emplace(file, whole).second;
        }
        damaged = damaged || !old || !fresh;
        at = present ? dataAt + dataLength : retry();
    }
    // The first contents list read serves as the list of files, even for a damaged journal.
    if (!contents.empty())
        p.contents = contents.front();
    // Intact needs exactly two equal lists, the one before the data records and the one after, so
    // a journal cut before its closing list is never intact.
    if (damaged || contents.size() != 2 || contents[0] != contents[1])
        return p;
    // Every file the contents name has all its records, and no other file has any.
    size_t named = 0;
    for (const auto& [file, expected] : *p.contents) {
        const auto& [whole, records] = expected;
        const auto found = p.places.find(file);
        // A whole file needs its whole record; an in-place file needs exactly as many distinct
        // places as listed.
        if (whole ? !p.wholes.contains(file) : found == p.places.end() || found->second.size() != records)
            return p;
        ++named;
    }
    // Equal counts mean no record names a file that the contents leave out.
    p.intact = named == p.places.size() + p.wholes.size();
    return p;
}

// The bytes now at a place of a file, or none when the file ends before.
std::optional<std::string> bytesAt(int fd, int64_t offset, size_t length)
{
    std::string bytes(length, '\0');
    size_t done = 0;
    while (done < length) {
        // Retries on EINTR; a 0 return means the file ended before the range did, which gives no
        // result, as any error does.
        const ssize_t n = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += static_cast<size_t>(n);
    }
    return bytes;
}

// Where each place of a file stands now.
enum class Found { Before, After, Neither };

std::map<int64_t, Found> placesFound(const fs::path& path, const std::map<int64_t, PlaceRecord>& places)
{
    std::map<int64_t, Found> out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A place beyond the file's end holds neither; nothing that long is read.
    struct stat st {};
    // The file is opened once for all places. When it cannot be opened or stat fails, size is -1
    // and every place is Neither.
    const int64_t size = fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    for (const auto& [offset, place] : places) {
        const bool inFile = size >= 0 && offset <= size && static_cast<int64_t>(place.length) <= size - offset;
        const std::optional<std::string> now = inFile ? bytesAt(fd, offset, place.length) : std::nullopt;
        const uint64_t d = now ? digest(*now) : 0;
        // The new digest is tested first, so a place whose old and new bytes are equal reads as
        // After.
        out[offset] = !now ? Found::Neither : d == place.newDigest ? Found::After
                                          : d == place.oldDigest   ? Found::Before
                                                                   : Found::Neither;
    }
    if (fd >= 0)
        ::close(fd);
    return out;
}

Found wholeFound(const fs::path& path, const WholeRecord& whole)
{
    std::error_code ec;
    // A missing file is Before when the edit created it and Neither when it should exist; a file
    // that did not exist before never reads as Before once present.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return whole.existed ? Found::Neither : Found::Before;
    std::string content;
    if (!readWhole(path, content))
        return Found::Neither;
    const uint64_t d = digest(content);
    return d == whole.newDigest ? Found::After : whole.existed && d == whole.oldDigest ? Found::Before : Found::Neither;
}

// Writes the old bytes of these places and cuts the file back to its size
// before the edit (when known); the file synced.
void putBack(const fs::path& path, int64_t sizeBefore, const std::vector<std::pair<int64_t, std::string_view>>& places)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw holter::FileError("error opening file", path.string(), errno);
    // errno is saved before close can change it.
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
    // Only shrinks: a file already at or below sizeBefore keeps its length, and a sizeBefore of -1
    // skips the truncation.
    if (sizeBefore >= 0 && ::fstat(fd, &st) == 0 && st.st_size > sizeBefore && ::ftruncate(fd, sizeBefore) != 0)
        fail();
    // The restored bytes must be durable before recover may remove the journal.
    if (::fsync(fd) != 0)
        fail();
    ::close(fd);
}

void putBackWhole(const fs::path& path, const WholeRecord& whole)
{
    if (whole.existed) {
        // Called only with old content that passed its digest check.
        holter::fsutil::atomicReplace(path, *whole.oldContent);
        return;
    }
    std::error_code ec;
    fs::remove(path, ec);
    holter::fsutil::syncFolderOf(path);
}

// What the files hold of an interrupted edit, record by record.
struct FoundNow {
    std::map<fs::path, std::map<int64_t, Found>> places;
    std::map<fs::path, Found> wholes;
};

FoundNow foundNow(const Parsed& p)
{
    FoundNow now;
    for (const auto& [file, places] : p.places)
        now.places[file] = placesFound(file, places);
    for (const auto& [file, whole] : p.wholes)
        now.wholes[file] = wholeFound(file, whole);
    return now;
}

// The edit is whole when every file holds it. A damaged journal still
// tells so when every record it names holds the edit and either it
// names them all or a file replaced whole holds its new content: such a
// file is replaced only once the records written in place are synced.
bool editReachedEveryFile(const Parsed& p, const FoundNow& now)
{
    bool allAfter = true;
    for (const auto& [file, found] : now.places)
        for (const auto& [offset, where] : found)
            allAfter = allAfter && where == Found::After;
    bool replacedWhole = false;
    for (const auto& [file, where] : now.wholes) {
        allAfter = allAfter && where == Found::After;
        const WholeRecord& w = p.wholes.at(file);
        // A file whose new digest equals its old one proves nothing, since before and after cannot
        // be told apart.
        replacedWhole = replacedWhole || (where == Found::After && w.newDigest != w.oldDigest);
    }
    size_t knownRecords = 0;
    for (const auto& [file, places] : p.places)
        knownRecords += places.size();
    size_t expectedRecords = 0;
    if (p.contents)
        for (const auto& [file, expected] : *p.contents)
            expectedRecords += expected.first ? 0 : expected.second;
    // True when the place records read match the totals in the surviving list and every listed
    // file has a record. For a list with a.ecg at 3 records and a.cls whole, 3 place records and 1
    // whole record make it true.
    const bool allKnown = p.contents && knownRecords == expectedRecords && p.wholes.size() + p.places.size() == p.contents->size();
    return allAfter && (p.intact || allKnown || replacedWhole);
}

// What can be put back of one file, and what stays in doubt.
struct Plan {
    bool whole = false;
    // -1 when not known, so putBack does not truncate.
    int64_t sizeBefore = -1;
    // Offsets and old bytes that passed their digest, ready to write back.
    std::vector<std::pair<int64_t, std::string_view>> places;
    const WholeRecord* wholeRecord = nullptr;
    int unrestored = 0;  // -1: not known
    // A whole file that cannot be restored and does not already hold its old content.
    bool wholeInDoubt = false;
};
// The plan of every file the journal names (or, when it no longer names
// them, every file an edit may touch).
std::map<fs::path, Plan> planPutBack(const Parsed& p, FoundNow& now,
                                     const std::vector<TEditJournal::Covered>& covered)
{
    std::map<fs::path, Plan> plans;
    for (const auto& [file, places] : p.places) {
        Plan& plan = plans[file];
        for (const auto& [offset, place] : places) {
            // The last record's value is used; serialize writes the same sizeBefore in every
            // record of a file.
            plan.sizeBefore = place.sizeBefore;
            if (place.oldBytes)
                plan.places.emplace_back(offset, *place.oldBytes);
            else if (now.places[file][offset] != Found::Before)
                ++plan.unrestored;
        }
    }
    for (const auto& [file, whole] : p.wholes) {
        Plan& plan = plans[file];
        plan.whole = true;
        if (whole.oldContent)
            plan.wholeRecord = &whole;
        else
            plan.wholeInDoubt = now.wholes[file] != Found::Before;
    }
    if (p.contents) {
        for (const auto& [file, expected] : *p.contents) {
            const auto& [whole, records] = expected;
            Plan& plan = plans[file];
            plan.whole = whole;
            if (whole && !p.wholes.contains(file))
                plan.wholeInDoubt = true;
            const auto known = p.places.find(file);
            const size_t have = known == p.places.end() ? 0 : known->second.size();
            // Records the list promises but the journal lost count as unrestored, capped at
            // INT_MAX / 2 to keep the int sum in range.
            if (!whole && records > have)
                plan.unrestored += static_cast<int>(std::min<size_t>(records - have, INT_MAX / 2));
        }
    } else {
        // The journal no longer names its files: every file an edit may
        // touch is in doubt.
        for (const TEditJournal::Covered& c : covered) {
            Plan& plan = plans[c.file];
            plan.whole = c.whole;
            if (c.whole && !p.wholes.contains(c.file))
                plan.wholeInDoubt = true;
            if (!c.whole)
                plan.unrestored = -1;
        }
    }
    return plans;
}

// A journal that no longer tells its files leaves the edit in doubt
// even where it names none.
bool leftInDoubt(const Parsed& p, const std::map<fs::path, Plan>& plans)
{
    // True without any contents list, or when any plan has places or a whole file left unrestored.
    return !p.contents || std::any_of(plans.begin(), plans.end(), [](const auto& e) {
        return e.second.unrestored != 0 || e.second.wholeInDoubt;
    });
}

} // namespace

TEditJournal::TEditJournal(const fs::path& studyFile) : path(pathFor(studyFile)) {}

fs::path TEditJournal::pathFor(const fs::path& studyFile)
{
    // E.g. "/data/s12.ecg" gives "/data/s12.journal", whose stem makes ownFile accept only names
    // beginning "s12.".
    return fs::path(studyFile).replace_extension(".journal");
}

bool TEditJournal::awaitsFiles() const noexcept
{
    // True while a whole-file entry was kept but fileReplaced has not followed its last keepFile.
    for (const auto& [name, file] : files)
        if (file.whole && !file.replaced)
            return true;
    return false;
}

TEditJournal::KeptFile& TEditJournal::kept(const fs::path& file, bool whole)
{
    // Entries are keyed by file name alone, matching the folder-relative names the journal stores.
    const std::string name = file.filename().string();
    const auto found = files.find(name);
    // The first call fixes whole and, for in-place files, the size before the edit (0 when it
    // cannot be read); later calls return the entry unchanged.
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
    // Only the first keep at an offset sets the old bytes, so repeated writes to one place still
    // roll back to the state before the edit; later keeps only update the new digest.
    if (added) {
        place->second.oldBytes = oldBytes;
        place->second.oldDigest = digest(oldBytes);
    }
    place->second.newDigest = digest(newBytes);
    dirty = true;
}

void TEditJournal::keepFile(const fs::path& file, std::string_view newContent)
{
    // Old content is read only on the first keep, so later keeps in the same edit never capture
    // intermediate content.
    const bool known = files.contains(file.filename().string());
    KeptFile& k = kept(file, true);
    if (!known) {
        std::error_code ec;
        k.existed = fs::exists(fs::symlink_status(file, ec));
        if (k.existed && !readWhole(file, k.oldContent)) {
            // The entry is dropped on failure, so the journal never lists a whole file without its
            // old content.
            files.erase(file.filename().string());
            throw holter::FileError("error reading file", file.string(), errno);
        }
    }
    k.newDigest = digest(newContent);
    // The new content must be written again before awaitsFiles turns false.
    k.replaced = false;
    dirty = true;
}

void TEditJournal::fileReplaced(const fs::path& file)
{
    const auto found = files.find(file.filename().string());
    // Files never kept are ignored.
    if (found != files.end())
        found->second.replaced = true;
}

std::string TEditJournal::serialize() const
{
    // The layout is the magic, the contents list, one record per whole file or per place, then the
    // same list again. Files come in name order and places in offset order, as the maps hold them.
    std::string contents;
    append<uint32_t>(contents, static_cast<uint32_t>(files.size()));
    for (const auto& [name, file] : files) {
        appendName(contents, name);
        append<uint8_t>(contents, file.whole ? kWhole : kInPlace);
        append<uint32_t>(contents, file.whole ? 1u : static_cast<uint32_t>(file.places.size()));
    }
    std::string out(kMagic);
    appendRecord(out, kContents, contents, {});
    std::string head;
    for (const auto& [name, file] : files) {
        if (file.whole) {
            head.clear();
            appendName(head, name);
            append<uint8_t>(head, file.existed ? 1 : 0);
            // The whole-file head holds the name, existed, the old length, the old digest and the
            // new digest; the old content follows as data.
            append<uint64_t>(head, file.oldContent.size());
            append<uint64_t>(head, digest(file.oldContent));
            append<uint64_t>(head, file.newDigest);
            appendRecord(out, kWholeFile, head, file.oldContent);
            continue;
        }
        for (const auto& [offset, place] : file.places) {
            head.clear();
            appendName(head, name);
            // The place head holds the name, the size before, the offset, the length and the two
            // digests; the old bytes follow as data.
            append<int64_t>(head, file.sizeBefore);
            append<int64_t>(head, offset);
            append<uint32_t>(head, static_cast<uint32_t>(place.oldBytes.size()));
            append<uint64_t>(head, place.oldDigest);
            append<uint64_t>(head, place.newDigest);
            appendRecord(out, kPlace, head, place.oldBytes);
        }
    }
    appendRecord(out, kContents, contents, {});
    return out;
}

void TEditJournal::write()
{
    // Nothing is written unless something was kept since the last write; otherwise the whole
    // journal is rewritten through atomicReplace.
    if (!dirty)
        return;
    holter::fsutil::atomicReplace(path, serialize());
    // Tells finish that a journal exists on disk.
    written = true;
    dirty = false;
}

void TEditJournal::finish() noexcept
{
    // Removes only a journal this object wrote, then clears all state so another edit can be
    // journaled.
    if (written)
        removeJournal(path);
    files.clear();
    written = false;
    dirty = false;
}

TEditJournal::Outcome TEditJournal::recover(const fs::path& studyFile, const std::vector<Covered>& covered,
                                            const KeepCopy& keepCopy)
{
    const fs::path path = pathFor(studyFile);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return {};

    std::string bytes;
    const auto size = fs::file_size(path, ec);
    // An oversized or unreadable journal parses as empty, with nothing known and no contents, so
    // every covered file ends up in doubt.
    const bool read = !ec && size <= kMaxJournalBytes && readWhole(path, bytes);
    const std::string_view view(bytes);
    const Parsed p = !read                        ? Parsed{}
                     : view.starts_with(kMagicV1) ? parseV1(view, path)
                                                  : parse(view, path);

    FoundNow now = foundNow(p);
    if (editReachedEveryFile(p, now)) {
        // The files are synced before the journal is removed, so the kept edit is durable first.
        for (const auto& [file, places] : p.places)
            holter::fsutil::syncFile(file);
        for (const auto& [file, whole] : p.wholes)
            holter::fsutil::syncFile(file);
        holter::fsutil::syncFolderOf(path);
        qWarning("Edit journal \"%s\": the edit had reached every file and is kept", path.c_str());
        removeJournal(path);
        return {Recovery::Completed, {}, {}};
    }

    std::map<fs::path, Plan> plans = planPutBack(p, now, covered);
    const bool inDoubt = leftInDoubt(p, plans);

    Outcome outcome;
    bool mayRemoveJournal = !inDoubt;
    if (inDoubt) {
        // The files as they were found and the journal are kept before
        // anything is written.
        auto copyOf = [&](const fs::path& file, bool whole) -> fs::path {
            std::error_code existsEc;
            // A missing keepCopy or a missing file gives an empty path, and a throwing keepCopy is
            // logged and gives one too, so copying never stops the rollback.
            if (!keepCopy || !fs::exists(fs::symlink_status(file, existsEc)))
                return {};
            try {
                return keepCopy(file, whole);
            } catch (const std::exception& e) {
                qWarning("No copy of \"%s\" could be kept: %s", file.c_str(), e.what());
                return {};
            }
        };
        outcome.journalCopy = copyOf(path, true);
        // The journal is copied first; when that copy fails, the journal stays on disk.
        mayRemoveJournal = !outcome.journalCopy.empty();
        for (const auto& [file, plan] : plans)
            if (plan.unrestored != 0 || plan.wholeInDoubt)
                outcome.unrestored.push_back({file, copyOf(file, plan.whole), plan.whole, plan.unrestored});
    }
    for (const auto& [file, plan] : plans) {
        std::error_code existsEc;
        // Runs with no places when the size before is known and the file exists, only to cut back
        // what the edit appended; a missing file is skipped because opening it would throw.
        if (!plan.places.empty() || (plan.sizeBefore >= 0 && fs::exists(file, existsEc)))
            putBack(file, plan.sizeBefore, plan.places);
        // Whole files are restored only from verified old content.
        if (plan.wholeRecord)
            putBackWhole(file, *plan.wholeRecord);
    }
    if (!inDoubt) {
        qWarning("Edit journal \"%s\": the interrupted edit was undone", path.c_str());
        removeJournal(path);
        outcome.recovery = Recovery::RolledBack;
        return outcome;
    }
    qWarning("Edit journal \"%s\" was damaged: the interrupted edit was undone only in part", path.c_str());
    // Without its copy the journal stays, and the next opening tells the same.
    if (mayRemoveJournal)
        removeJournal(path);
    outcome.recovery = Recovery::PartlyUndone;
    return outcome;
}
