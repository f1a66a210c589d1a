#pragma once
// An exclusive advisory lock on a folder, held on the folder itself and
// through a lock file inside it for as long as the object lives (programs
// that know only the file still see the folder taken). The system drops it when the process
// ends, however it ends.
#include <filesystem>

namespace holter {

class FolderLock {
public:
    // Takes the lock on `folder` and on the file `name` in it (made when
    // missing). False from `held()` when another open file holds either.
    // FileError when the folder or the lock file cannot be opened or locked
    // at all.
    FolderLock(const std::filesystem::path& folder, const char* name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const noexcept { return fd_ >= 0; }

private:
    int fd_ = -1;
    int dirFd_ = -1;
};

} // namespace holter
