/*
 * Saves a whole file by writing a temporary sibling through the caller's writer, syncing it and
 * renaming it over the target. It can also check whether an open file already holds the bytes a
 * save would write. rewriteFile returns the stream still open on the new file. holdsContent
 * compares by reading at most 64 KiB at a time.
 */
#include "model/rawFileRewrite.h"

#include "platform/errors.h"
#include "platform/fsutil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace holter {

StdioFile rewriteFile(const std::string& path, const std::function<void(StdioFile&)>& writer)
{
    StdioFile file;
    const std::filesystem::path tmp = fsutil::createTemporarySibling(
        path, [&](const std::filesystem::path& p) { return file.open(p.string(), "wb+x"); });
    if (tmp.empty())
        throw FileError("error creating file", path, errno);
    auto dropTemporary = [&] {
        file.close();
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
    };
    try {
        writer(file);
        // Synced before the rename, so the name never points at content not yet on the disk.
        file.sync();
        fsutil::replaceFile(tmp, path);
    } catch (const FileError& e) {
        dropTemporary();
        // The user knows the file by its own name, not the temporary one.
        if (!e.path.empty())
            throw FileError(e.what(), path, e.errorNumber);
        throw;
    } catch (...) {
        dropTemporary();
        throw;
    }
    return file;
}

bool holdsContent(StdioFile& file, std::string_view content) noexcept
{
    // A closed file or a size mismatch answers false without reading anything.
    if (!file.isOpen() || file.size() != static_cast<int64_t>(content.size()))
        return false;
    try {
        std::vector<char> buffer(std::min<size_t>(content.size(), size_t(1) << 16));
        for (size_t at = 0; at < content.size();) {
            const size_t n = std::min(buffer.size(), content.size() - at);
            if (file.readAt(buffer.data(), n, static_cast<int64_t>(at)) != n
                || std::memcmp(buffer.data(), content.data() + at, n) != 0)
                return false;
            at += n;
        }
    } catch (...) {
        return false;  // no memory to compare: the save writes
    }
    return true;
}

} // namespace holter
