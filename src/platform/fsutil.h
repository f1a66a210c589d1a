#pragma once
// File-system helpers: the executable's folder, sorted listings and whole-file
// replacement that never leaves a half-written file behind.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace holter {
class StdioFile;
}

namespace holter::fsutil {

// Folder of the running executable (from /proc/self/exe).
std::filesystem::path executableDir();

// Names of the regular files of `folder` whose extension equals `extension`
// (with its dot, without regard to case), sorted by name in byte order.
// An empty extension lists every regular file.
std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view extension = {});
// The same, but a folder that cannot be read (or read to its end) raises
// FileError instead of giving what was read so far.
std::vector<std::string> listFilesChecked(const std::filesystem::path& folder, std::string_view extension = {});

// What a failed sync of the folder after a rename means: nothing (the
// rename stands, as most rewrites take it), or a refused write, for a save
// that must not be told done before its rename is on the disk.
enum class FolderSync { BestEffort, Checked };

// Writes `bytes` to a temporary file beside `target`, syncs it and renames it
// over `target`. On failure the old file is untouched and FileError is raised;
// but for a checked folder sync that fails after the rename, which leaves the
// new file in place and raises FileError all the same.
void atomicReplace(const std::filesystem::path& target, std::string_view bytes,
                   FolderSync folderSync = FolderSync::BestEffort);
// The same for bytes that `write` writes into the temporary file as they are
// made; whatever it raises leaves no file behind and passes on.
void atomicReplace(const std::filesystem::path& target, const std::function<void(StdioFile&)>& write,
                   FolderSync folderSync = FolderSync::BestEffort);

// A temporary name in the same folder as `target` for a later atomic rename:
// "<target><tag><pid>_<n>". A writer whose leftovers others must tell from
// the rest gives a tag of its own.
std::filesystem::path temporarySibling(const std::filesystem::path& target, std::string_view tag = ".tmp");

// Creates a temporary file beside `target` through `create`, which must
// create exclusively (fopen "x", O_EXCL): a name already taken, perhaps by a
// link planted at the predictable name, is skipped rather than written
// through. Returns the path, or an empty path when creation fails for
// another reason (errno tells why).
std::filesystem::path createTemporarySibling(const std::filesystem::path& target,
                                             const std::function<bool(const std::filesystem::path&)>& create,
                                             std::string_view tag = ".tmp");

// Renames `from` over `to` (same folder); FileError on failure.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 FolderSync folderSync = FolderSync::BestEffort);

// Syncs the data of the file at `path` to disk; false when it cannot.
bool syncFile(const std::filesystem::path& path) noexcept;

// Syncs the folder holding `path`, so that a rename survives a power cut.
void syncFolderOf(const std::filesystem::path& path) noexcept;
// The same, FileError ("error writing file", naming the folder) when the
// folder cannot be synced.
void syncFolderChecked(const std::filesystem::path& path);

} // namespace holter::fsutil
