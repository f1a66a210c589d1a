/*
 * Matches a control word exactly against a fixed list of destination words; the symbol \* is in
 * the list, so a group opened with it counts as skipped.
 */
#include "platform/rtf/rtfDestinations.h"

#include <algorithm>
#include <iterator>

namespace holter::rtf {

bool isSkippedDestination(const std::string& word)
{
    static const char* const kWords[] = {
        "\\*",       "stylesheet", "info",    "pict",     "object",   "header",    "headerl",
        "headerr",   "headerf",    "footer",  "footerl",  "footerr",  "footerf",   "footnote",
        "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "filetbl", "revtbl", "fldinst",
        "bkmkstart", "bkmkend"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return word == w; });
}

} // namespace holter::rtf
