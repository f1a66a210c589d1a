#include "model/recordJournal.h"

#include "platform/binio.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zlib.h>

#include <array>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "HOLTERR1";
// A study file and a header are a few kilobytes: anything far bigger is no
// journal of ours.
constexpr int64_t kMaxPart = int64_t{1} << 24;

uint32_t crcOf(std::string_view bytes)
{
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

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

void TRecordJournal::write(const fs::path& path, const Contents& c)
{
    std::string out(kMagic);
    appendPart(out, c.studyFileBefore ? &*c.studyFileBefore : nullptr);
    appendPart(out, &c.studyFileAfter);
    appendPart(out, &c.headerBefore);
    appendPart(out, &c.headerAfter);
    unsigned char crc[4];
    holter::binio::putU32(crc, crcOf(out));
    out.append(reinterpret_cast<const char*>(crc), sizeof crc);
    holter::fsutil::atomicReplace(path, out);
    holter::fsutil::syncFolderOf(path);
}

std::optional<TRecordJournal::Contents> TRecordJournal::read(const fs::path& path, bool& damaged)
{
    damaged = false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    damaged = true;
    const auto size = fs::file_size(path, ec);
    if (ec || size > static_cast<uintmax_t>(4 * kMaxPart))
        return std::nullopt;
    holter::StdioFile f;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!f.open(path.string(), "rb") || f.read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    if (bytes.size() < kMagic.size() + 4 || !std::string_view(bytes).starts_with(kMagic))
        return std::nullopt;
    const std::string_view body(bytes.data(), bytes.size() - 4);
    if (crcOf(body) != holter::binio::getU32(reinterpret_cast<const unsigned char*>(bytes.data() + body.size())))
        return std::nullopt;
    std::string_view in = body.substr(kMagic.size());
    std::array<std::optional<std::string>, 4> parts;
    for (auto& part : parts)
        if (!takePart(in, part))
            return std::nullopt;
    if (!in.empty() || !parts[1] || !parts[2] || !parts[3])
        return std::nullopt;
    damaged = false;
    return Contents{std::move(parts[0]), std::move(*parts[1]), std::move(*parts[2]), std::move(*parts[3])};
}

bool TRecordJournal::remove(const fs::path& path) noexcept
{
    std::error_code ec;
    fs::remove(path, ec);
    holter::fsutil::syncFolderOf(path);
    return !ec;
}
