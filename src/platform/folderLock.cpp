#include "platform/folderLock.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace holter {

namespace {

// Takes the lock of an open descriptor without waiting: 0 when taken, else
// the error (EWOULDBLOCK when another open file holds it).
int lockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace

FolderLock::FolderLock(const std::filesystem::path& folder, const char* name)
{
    // The folder itself is locked too: a user can delete the lock file
    // under a running program, never the folder it works in.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw FileError("error opening folder", folder.string(), errno);
    if (const int error = lockNow(dirFd); error != 0) {
        ::close(dirFd);
        if (error != EWOULDBLOCK)
            throw FileError("error locking folder", folder.string(), error);
        return;
    }

    const std::filesystem::path path = folder / name;
    // No link is followed: the lock file is only ever ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        const int error = errno;
        ::close(dirFd);
        throw FileError("error opening file", path.string(), error);
    }
    if (const int error = lockNow(fd); error != 0) {
        ::close(fd);
        ::close(dirFd);
        if (error != EWOULDBLOCK)
            throw FileError("error locking file", path.string(), error);
        return;
    }
    fd_ = fd;
    dirFd_ = dirFd;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

} // namespace holter
