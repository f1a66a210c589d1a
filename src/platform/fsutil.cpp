#include "platform/fsutil.h"

#include "platform/errors.h"
#include "platform/stdioFile.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace holter::fsutil {

namespace fs = std::filesystem;

fs::path executableDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path();
    return exe.parent_path();
}

namespace {

std::vector<std::string> listNames(const fs::path& folder, std::string_view extension, std::error_code& ec)
{
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc))
            continue;
        std::string name = it->path().filename().string();
        if (!extension.empty()) {
            if (name.size() < extension.size()
                || !text::equalsNoCase(std::string_view(name).substr(name.size() - extension.size()), extension))
                continue;
        }
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> listFiles(const fs::path& folder, std::string_view extension)
{
    std::error_code ec;
    return listNames(folder, extension, ec);
}

std::vector<std::string> listFilesChecked(const fs::path& folder, std::string_view extension)
{
    std::error_code ec;
    std::vector<std::string> names = listNames(folder, extension, ec);
    if (ec)
        throw FileError("error reading folder", folder.string(), ec.value());
    return names;
}

fs::path temporarySibling(const fs::path& target, std::string_view tag)
{
    static std::atomic<unsigned> counter{0};
    fs::path tmp = target;
    tmp += std::string(tag) + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    return tmp;
}

fs::path createTemporarySibling(const fs::path& target, const std::function<bool(const fs::path&)>& create,
                                std::string_view tag)
{
    constexpr int kAttempts = 100;
    for (int i = 0; i < kAttempts; ++i) {
        fs::path tmp = temporarySibling(target, tag);
        if (create(tmp))
            return tmp;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool syncFile(const fs::path& path) noexcept
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

namespace {

fs::path folderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// 0, or the error number of the failed open or sync.
int syncFolder(const fs::path& folder) noexcept
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

} // namespace

void syncFolderOf(const fs::path& path) noexcept
{
    syncFolder(folderOf(path));
}

void syncFolderChecked(const fs::path& path)
{
    const fs::path folder = folderOf(path);
    if (const int code = syncFolder(folder); code != 0)
        throw FileError("error writing file", folder.string(), code);
}

void replaceFile(const fs::path& from, const fs::path& to, FolderSync folderSync)
{
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int code = errno;
        throw FileError("error moving file", to.string(), code);
    }
    if (folderSync == FolderSync::Checked)
        syncFolderChecked(to);
    else
        syncFolderOf(to);
}

void atomicReplace(const fs::path& target, std::string_view bytes, FolderSync folderSync)
{
    atomicReplace(target, [bytes](StdioFile& f) { f.write(bytes.data(), bytes.size()); }, folderSync);
}

void atomicReplace(const fs::path& target, const std::function<void(StdioFile&)>& write, FolderSync folderSync)
{
    StdioFile f;
    const fs::path tmp = createTemporarySibling(target, [&](const fs::path& p) { return f.open(p.string(), "wbx"); });
    if (tmp.empty()) {
        const int code = errno;
        throw FileError("error creating file", target.string(), code);
    }
    try {
        write(f);
        f.sync();
        if (!f.close())
            throw FileError("error writing file", target.string(), errno);
        replaceFile(tmp, target, folderSync);
    } catch (const FileError& e) {
        std::error_code ec;
        fs::remove(tmp, ec);
        // The user knows the file by its own name, not the temporary one.
        if (e.path == tmp.string())
            throw FileError(e.what(), target.string(), e.errorNumber);
        throw;
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

} // namespace holter::fsutil
