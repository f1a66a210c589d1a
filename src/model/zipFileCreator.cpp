#include "model/zipFileCreator.h"

#include "model/dosDateTime.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using holter::ArchiveError;
using holter::FileError;
using holter::StdioFile;

namespace {

constexpr size_t kTransferSize = 16384;

// The archive's temporary file is only ever created new, never opened
// through a name that already exists.
voidpf ZCALLBACK createExclusive(voidpf, const void* filename, int mode)
{
    if (!(mode & ZLIB_FILEFUNC_MODE_CREATE)) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(static_cast<const char*>(filename), "wbx");
}

// An archive being written to a temporary name; removed unless committed.
class PendingArchive {
public:
    explicit PendingArchive(const fs::path& target)
    {
        zlib_filefunc64_def io;
        fill_fopen64_filefunc(&io);
        io.zopen64_file = &createExclusive;
        path_ = holter::fsutil::createTemporarySibling(target, [&](const fs::path& p) {
            handle_ = zipOpen2_64(p.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
            return handle_ != nullptr;
        });
    }
    ~PendingArchive()
    {
        if (handle_)
            zipClose(handle_, nullptr);
        if (!committed_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;

    zipFile handle() const { return handle_; }
    const fs::path& path() const { return path_; }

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
    zipFile handle_ = nullptr;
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

void addEntry(zipFile zf, const std::string& path, std::vector<char>& buffer)
{
    // The file is opened before its entry, so a missing file adds nothing.
    StdioFile source;
    if (!source.open(path, "rb"))
        throw FileError("error opening file");
    struct stat st {};
    const std::time_t mtime = fstat(fileno(source.handle()), &st) == 0 ? st.st_mtim.tv_sec : 0;

    OpenEntry entry(zf, fs::path(path).filename().string(), holter::dostime::fromUnixTime(mtime));
    if (!entry.isOpen())
        throw ArchiveError("Cannot write zip file");
    for (;;) {
        const size_t n = source.read(buffer.data(), buffer.size());
        if (n > 0 && zipWriteInFileInZip(zf, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK)
            throw ArchiveError("Cannot write zip file");
        if (n < buffer.size()) {
            if (std::ferror(source.handle()))
                throw FileError("error reading file");
            break;
        }
    }
    source.close();
    if (!entry.close())
        throw ArchiveError("Cannot write zip file");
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
    PendingArchive archive(target);
    if (!archive.handle())
        throw ArchiveError("Cannot create zip file");

    std::vector<char> buffer(kTransferSize);
    for (const std::string& path : files)
        addEntry(archive.handle(), path, buffer);

    if (!archive.close(comment))
        throw ArchiveError("Cannot write zip file");
    if (!holter::fsutil::syncFile(archive.path()))
        throw ArchiveError("Cannot write zip file");
    if (std::rename(archive.path().c_str(), target.c_str()) != 0)
        throw ArchiveError("Cannot create zip file");
    archive.commit();
    holter::fsutil::syncFolderOf(target);
}
