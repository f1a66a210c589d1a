#include "model/rawFileRewrite.h"

#include "platform/errors.h"
#include "platform/fsutil.h"

#include <cerrno>
#include <filesystem>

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

} // namespace holter
