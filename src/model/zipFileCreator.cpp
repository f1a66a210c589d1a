#include "model/zipFileCreator.h"

#include "model/dosDateTime.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using holter::ArchiveError;
using holter::FileError;
using holter::StdioFile;

namespace {

constexpr size_t kTransferSize = 16384;

// A failure of the archive file: with the system's reason, the archive is
// named and the reason kept for the user's message (errorText), as the other
// file errors keep them; the zip library's own failures keep the bare text.
[[noreturn]] void fail(const char* text, const fs::path& archivePath, int error)
{
    if (error == 0)
        throw ArchiveError(text);
    throw FileError(text, archivePath.string(), error);
}

constexpr std::string_view kTemporaryTag = TZipFileCreator::kTemporaryTag;

bool isTemporaryArchiveName(std::string_view name)
{
    const size_t tag = name.rfind(kTemporaryTag);
    if (tag == std::string_view::npos || tag == 0)
        return false;
    const std::string_view suffix = name.substr(tag + kTemporaryTag.size());
    const size_t underscore = suffix.find('_');
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return underscore != std::string_view::npos && digits(suffix.substr(0, underscore))
           && digits(suffix.substr(underscore + 1));
}

// Removes the temporary archives of the folder that no save is writing: a
// save holds a lock on its own until it ends, and a killed one holds none.
// A file that cannot be locked is left alone.
void removeAbandonedArchives(const fs::path& folder)
{
    for (const std::string& name : holter::fsutil::listFiles(folder.empty() ? fs::path(".") : folder)) {
        if (!isTemporaryArchiveName(name))
            continue;
        const fs::path file = folder / name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        ::close(fd);
    }
}

// The archive's temporary file is only ever created new, never opened
// through a name that already exists, and is locked from its creation, so
// that another save's sweep leaves it alone.
voidpf ZCALLBACK createExclusive(voidpf opaque, const void* filename, int mode)
{
    if (!(mode & ZLIB_FILEFUNC_MODE_CREATE)) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = std::fopen(static_cast<const char*>(filename), "wbx");
    if (f) {
        // A second descriptor of the same open file keeps the lock after the
        // library closes its stream, until the archive has its own name.
        int& lock = *static_cast<int*>(opaque);
        if (lock >= 0)
            ::close(lock);
        lock = ::dup(fileno(f));
        if (lock >= 0)
            ::flock(lock, LOCK_EX | LOCK_NB);
    }
    return f;
}

// An archive being written to a temporary name; removed unless committed.
class PendingArchive {
public:
    explicit PendingArchive(const fs::path& target)
    {
        zlib_filefunc64_def io;
        fill_fopen64_filefunc(&io);
        io.zopen64_file = &createExclusive;
        io.opaque = &lock_;
        errno = 0;
        path_ = holter::fsutil::createTemporarySibling(
            target,
            [&](const fs::path& p) {
                handle_ = zipOpen2_64(p.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
                return handle_ != nullptr;
            },
            kTemporaryTag);
        if (!handle_)
            error_ = errno;
    }
    ~PendingArchive()
    {
        if (handle_)
            zipClose(handle_, nullptr);
        if (!committed_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
        if (lock_ >= 0)
            ::close(lock_);
    }
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;

    zipFile handle() const { return handle_; }
    const fs::path& path() const { return path_; }
    // Why the archive could not be created (errno, 0 when unknown).
    int error() const { return error_; }

    // Closes the archive with its comment; false when the central directory
    // could not be written.
    bool close(const std::string& comment)
    {
        const int rc = zipClose(handle_, comment.empty() ? nullptr : comment.c_str());
        handle_ = nullptr;
        return rc == ZIP_OK;
    }
    void commit() { committed_ = true; }

private:
    fs::path path_;
    int lock_ = -1;
    zipFile handle_ = nullptr;
    int error_ = 0;
    bool committed_ = false;
};

// An entry opened in the archive; closed once, also on the error path.
class OpenEntry {
public:
    OpenEntry(zipFile zf, const std::string& name, uint32_t dosDateTime) : zf_(zf)
    {
        zip_fileinfo info{};
        info.dosDate = dosDateTime;
        open_ = zipOpenNewFileInZip(zf_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION)
                == ZIP_OK;
    }
    ~OpenEntry()
    {
        if (open_)
            zipCloseFileInZip(zf_);
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    bool isOpen() const { return open_; }
    bool close()
    {
        open_ = false;
        return zipCloseFileInZip(zf_) == ZIP_OK;
    }

private:
    zipFile zf_;
    bool open_ = false;
};

void addEntry(zipFile zf, const std::string& path, std::vector<char>& buffer, const fs::path& archivePath)
{
    // The file is opened before its entry, so a missing file adds nothing.
    StdioFile source;
    if (!source.open(path, "rb"))
        throw FileError("error opening file");
    struct stat st {};
    const std::time_t mtime = fstat(fileno(source.handle()), &st) == 0 ? st.st_mtim.tv_sec : 0;

    errno = 0;
    OpenEntry entry(zf, fs::path(path).filename().string(), holter::dostime::fromUnixTime(mtime));
    if (!entry.isOpen())
        fail("Cannot write zip file", archivePath, errno);
    for (;;) {
        const size_t n = source.read(buffer.data(), buffer.size());
        errno = 0;
        if (n > 0 && zipWriteInFileInZip(zf, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK)
            fail("Cannot write zip file", archivePath, errno);
        if (n < buffer.size()) {
            if (std::ferror(source.handle()))
                throw FileError("error reading file");
            break;
        }
    }
    source.close();
    errno = 0;
    if (!entry.close())
        fail("Cannot write zip file", archivePath, errno);
}

} // namespace

void TZipFileCreator::AddFile(const std::string& path)
{
    files.push_back(path);
}

void TZipFileCreator::SetComment(const std::string& text)
{
    comment = text;
}

void TZipFileCreator::SaveToFile(const std::string& archivePath)
{
    // The format stores the comment's length in 16 bits.
    if (comment.size() > 0xFFFF)
        throw ArchiveError("Cannot write zip file");
    const fs::path target(archivePath);
    removeAbandonedArchives(target.parent_path());
    // The temporary file goes with `archive` on every failure below.
    PendingArchive archive(target);
    if (!archive.handle())
        fail("Cannot create zip file", target, archive.error());

    std::vector<char> buffer(kTransferSize);
    for (const std::string& path : files)
        addEntry(archive.handle(), path, buffer, target);

    errno = 0;
    if (!archive.close(comment))
        fail("Cannot write zip file", target, errno);
    errno = 0;
    if (!holter::fsutil::syncFile(archive.path()))
        fail("Cannot write zip file", target, errno);
    if (std::rename(archive.path().c_str(), target.c_str()) != 0)
        fail("Cannot create zip file", target, errno);
    archive.commit();
    holter::fsutil::syncFolderOf(target);
}
