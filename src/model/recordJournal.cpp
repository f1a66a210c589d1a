/*
 * Turns a save's journal into bytes and back, and writes, reads and removes the journal file.
 * bytesOf lays out the magic, the study number, six length-prefixed parts and a trailing CRC-32.
 * parse checks the magic and the CRC before walking the parts with takePart. It also accepts the
 * older HOLTERR1 layout, whose four parts follow the magic directly. write replaces the file
 * atomically, and read uses damaged to tell a missing journal from one that fails parse.
 */
#include "model/recordJournal.h"

#include "platform/binio.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zlib.h>

#include <array>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "HOLTERR2";
constexpr std::string_view kFirstMagic = "HOLTERR1";
// A study file and a header are a few kilobytes: anything far bigger is no
// journal of ours.
constexpr int64_t kMaxPart = int64_t{1} << 24;
// Two names and four file images, in the order of bytesOf's six appendPart calls.
constexpr size_t kParts = 6;

uint32_t crcOf(std::string_view bytes)
{
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A null part is stored as length -1 with no bytes, and takePart turns it back into an empty
// optional. For example, a 3-byte part becomes 8 length bytes followed by its 3 bytes.
void appendPart(std::string& out, const std::string* part)
{
    unsigned char length[8];
    holter::binio::put<int64_t>(length, part ? static_cast<int64_t>(part->size()) : -1);
    out.append(reinterpret_cast<const char*>(length), sizeof length);
    if (part)
        out += *part;
}

bool takePart(std::string_view& in, std::optional<std::string>& part)
{
    if (in.size() < 8)
        return false;
    const auto length = holter::binio::get<int64_t>(reinterpret_cast<const unsigned char*>(in.data()));
    in.remove_prefix(8);
    // Rejects a length below -1, one above kMaxPart, or one longer than the bytes left; parse then
    // discards the whole journal.
    if (length < -1 || length > kMaxPart || (length >= 0 && static_cast<uint64_t>(length) > in.size()))
        return false;
    if (length < 0) {
        part.reset();
        return true;
    }
    part = std::string(in.substr(0, static_cast<size_t>(length)));
    in.remove_prefix(static_cast<size_t>(length));
    return true;
}

} // namespace

fs::path TRecordJournal::pathFor(const fs::path& studyFile)
{
    return fs::path(studyFile).replace_extension(".record.journal");
}

std::string TRecordJournal::bytesOf(const Contents& c)
{
    std::string out(kMagic);
    unsigned char id[4];
    holter::binio::put<int32_t>(id, c.studyId);
    out.append(reinterpret_cast<const char*>(id), sizeof id);
    appendPart(out, &c.studyFileName);
    appendPart(out, &c.ecgFileName);
    appendPart(out, c.studyFileBefore ? &*c.studyFileBefore : nullptr);
    appendPart(out, &c.studyFileAfter);
    appendPart(out, &c.headerBefore);
    appendPart(out, &c.headerAfter);
    unsigned char crc[4];
    holter::binio::putU32(crc, crcOf(out));
    out.append(reinterpret_cast<const char*>(crc), sizeof crc);
    return out;
}

void TRecordJournal::write(const fs::path& path, const Contents& c)
{
    const std::string bytes = bytesOf(c);
    try {
        holter::fsutil::atomicReplace(path, bytes, holter::fsutil::FolderSync::Checked);
    } catch (...) {
        // Renamed in but not known to be on the disk: the save stops here,
        // and its journal goes with it.
        bool damaged = false;
        // Removed only when the file at the path reads back as exactly this journal, so a
        // different journal left there is kept.
        if (const std::optional<Contents> there = read(path, damaged); there && bytesOf(*there) == bytes) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        throw;
    }
}

std::optional<TRecordJournal::Contents> TRecordJournal::parse(std::string_view bytes)
{
    const bool first = bytes.starts_with(kFirstMagic);
    // kMagic and kFirstMagic are both eight bytes long, so one size check covers both layouts.
    if (bytes.size() < kMagic.size() + 4 || !(first || bytes.starts_with(kMagic)))
        return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    if (crcOf(body) != holter::binio::getU32(reinterpret_cast<const unsigned char*>(bytes.data() + body.size())))
        return std::nullopt;
    std::string_view in = body.substr(kMagic.size());
    Contents c;
    std::array<std::optional<std::string>, kParts> parts;
    size_t firstPart = 0;
    if (first) {
        // No number and no names: the four parts of the files alone.
        firstPart = 2;
        // Parts 0 and 1 are set empty so the presence check below passes; studyId stays 0.
        parts[0] = parts[1] = std::string();
    } else {
        if (in.size() < 4)
            return std::nullopt;
        c.studyId = holter::binio::get<int32_t>(reinterpret_cast<const unsigned char*>(in.data()));
        in.remove_prefix(4);
        if (c.studyId <= 0)
            return std::nullopt;
    }
    for (size_t i = firstPart; i < kParts; ++i)
        if (!takePart(in, parts[i]))
            return std::nullopt;
    // Only part 2, the study file before the save, may be absent. Bytes left after the sixth part
    // reject the journal.
    if (!in.empty() || !parts[0] || !parts[1] || !parts[3] || !parts[4] || !parts[5])
        return std::nullopt;
    c.studyFileName = std::move(*parts[0]);
    c.ecgFileName = std::move(*parts[1]);
    c.studyFileBefore = std::move(parts[2]);
    c.studyFileAfter = std::move(*parts[3]);
    c.headerBefore = std::move(*parts[4]);
    c.headerAfter = std::move(*parts[5]);
    return c;
}

std::optional<TRecordJournal::Contents> TRecordJournal::read(const fs::path& path, bool& damaged)
{
    damaged = false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    // Set before any reading, so every early return from here on reports a journal that exists but
    // could not be read.
    damaged = true;
    const auto size = fs::file_size(path, ec);
    // Six maximal parts bound the allocation below before any byte is read.
    if (ec || size > static_cast<uintmax_t>(kParts * kMaxPart))
        return std::nullopt;
    holter::StdioFile f;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!f.open(path.string(), "rb") || f.read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    std::optional<Contents> contents = parse(bytes);
    damaged = !contents;
    return contents;
}

bool TRecordJournal::remove(const fs::path& path) noexcept
{
    std::error_code ec;
    fs::remove(path, ec);
    holter::fsutil::syncFolderOf(path);
    return !ec;
}
