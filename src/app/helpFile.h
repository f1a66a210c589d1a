#pragma once
// The user manual: the file the catalog names for "Mirovanta Holter 3.pdf"
// in the locale folder.
#include "platform/i18n.h"

#include <filesystem>
#include <string>

namespace holter {

inline constexpr const char* kHelpFileName = i18n::textId("Mirovanta Holter 3.pdf");

// localeDir / translatedName when that is a plain file name ending in ".pdf"
// (no folder separator, no ".."); localeDir / kHelpFileName otherwise, so a
// catalog can never point the shell at another kind of file.
std::filesystem::path helpFilePath(const std::filesystem::path& localeDir, const std::string& translatedName);

} // namespace holter
