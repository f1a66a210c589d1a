#pragma once
// Whole-file rewrite for the class and events files: the new content goes to a
// temporary file beside the old one and replaces it by rename, so a failed
// save leaves the old file (and the caller's open handle) as they were.
#include "platform/stdioFile.h"

#include <functional>
#include <string>
#include <string_view>

namespace holter {

// Writes the new content through `writer` into a temporary sibling of `path`,
// syncs it and renames it over `path`. Returns the stream on the new file,
// open for reading and writing. Throws FileError and removes the temporary
// file on any failure; `path` is then untouched.
StdioFile rewriteFile(const std::string& path, const std::function<void(StdioFile&)>& writer);

// True when the file open in `file` holds exactly `content`: a save that
// would write the same bytes again writes nothing. False when it cannot be
// read.
bool holdsContent(StdioFile& file, std::string_view content) noexcept;

} // namespace holter
