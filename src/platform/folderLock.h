#pragma once
// An exclusive advisory lock on a folder, held through a lock file inside it
// for as long as the object lives. The system drops it when the process
// ends, however it ends.
#include <filesystem>

namespace holter {

class FolderLock {
public:
    // Takes the lock on `folder` through the file `name` in it (made when
    // missing). False from `held()` when another open file holds it.
    // FileError when the lock file cannot be opened or locked at all.
    FolderLock(const std::filesystem::path& folder, const char* name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const noexcept { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace holter
