/*
 * Wraps one owned FILE* together with its path, closing it on destruction, on move-assignment and
 * before each open. Reads report failure through short counts, while write, flush and sync throw
 * FileError carrying errno. Positions go through fseeko, ftello and pread with off_t, so offsets
 * are 64-bit. readAt reads through the descriptor, so it flushes the stream's buffer first and
 * leaves the stream's own position untouched.
 */
#include "platform/stdioFile.h"

#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace holter {

StdioFile::~StdioFile()
{
    close();
}

StdioFile::StdioFile(StdioFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_))
{
}

StdioFile& StdioFile::operator=(StdioFile&& other) noexcept
{
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool StdioFile::open(const std::string& path, const char* mode)
{
    close();
    file_ = std::fopen(path.c_str(), mode);
    // path_ changes only when the open succeeds.
    if (file_)
        path_ = path;
    return file_ != nullptr;
}

bool StdioFile::close() noexcept
{
    if (!file_)
        return true;
    const bool ok = std::fclose(file_) == 0;
    // The pointer is dropped even when fclose fails, because the stream is no longer usable after
    // the call either way.
    file_ = nullptr;
    return ok;
}

bool StdioFile::seek(int64_t offset, bool fromEnd) noexcept
{
    return file_ && fseeko(file_, static_cast<off_t>(offset), fromEnd ? SEEK_END : SEEK_SET) == 0;
}

int64_t StdioFile::tell() const noexcept
{
    return file_ ? static_cast<int64_t>(ftello(file_)) : -1;
}

int64_t StdioFile::size() const noexcept
{
    if (!file_)
        return -1;
    // Buffered writes must reach the file before fstat sees them.
    std::fflush(file_);
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

size_t StdioFile::read(void* buffer, size_t n) noexcept
{
    if (!file_ || n == 0)
        return 0;
    return std::fread(buffer, 1, n, file_);
}

size_t StdioFile::readAt(void* buffer, size_t n, int64_t offset) noexcept
{
    // A failed flush makes the read return 0 bytes, so buffered writes are never silently missed
    // by the read.
    if (!file_ || n == 0 || std::fflush(file_) != 0)
        return 0;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(done);
        // pread may return fewer bytes than asked for. The loop continues from the advanced offset
        // until it has n bytes, reaches end of file (0) or hits an error.
        const ssize_t got = ::pread(fileno(file_), p + done, n - done, at);
        // A signal interrupted the call before anything was read, so it is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void StdioFile::write(const void* buffer, size_t n)
{
    if (n == 0)
        return;
    // A short fwrite counts as failure, and errno is whatever fwrite left behind.
    if (!file_ || std::fwrite(buffer, 1, n, file_) != n)
        throw FileError("error writing file", path_, errno);
}

void StdioFile::flush()
{
    if (!file_ || std::fflush(file_) != 0)
        throw FileError("error writing file", path_, errno);
}

void StdioFile::sync()
{
    flush();
    // flush moves the data into the kernel, and fsync then forces it to the device. flush throws
    // first when no file is open, so fileno never receives a null stream.
    if (fsync(fileno(file_)) != 0)
        throw FileError("error writing file", path_, errno);
}

} // namespace holter
