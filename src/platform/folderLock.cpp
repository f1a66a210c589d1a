#include "platform/folderLock.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace holter {

FolderLock::FolderLock(const std::filesystem::path& folder, const char* name)
{
    const std::filesystem::path path = folder / name;
    // No link is followed: the lock file is only ever ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw FileError("Cannot open file \"" + path.string() + "\": " + std::strerror(errno));
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK)
        throw FileError("Cannot lock file \"" + path.string() + "\": " + std::strerror(error));
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace holter
