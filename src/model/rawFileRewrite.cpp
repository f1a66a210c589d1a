#include "model/rawFileRewrite.h"

#include "platform/errors.h"
#include "platform/fsutil.h"

#include <filesystem>

namespace holter {

StdioFile rewriteFile(const std::string& path, const std::function<void(StdioFile&)>& writer)
{
    StdioFile file;
    const std::filesystem::path tmp = fsutil::createTemporarySibling(
        path, [&](const std::filesystem::path& p) { return file.open(p.string(), "wb+x"); });
    if (tmp.empty())
        throw FileError("error creating file");
    try {
        writer(file);
        file.sync();
        fsutil::replaceFile(tmp, path);
    } catch (...) {
        file.close();
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw;
    }
    return file;
}

} // namespace holter
