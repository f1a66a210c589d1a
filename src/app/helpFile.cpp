#include "app/helpFile.h"

namespace holter {

namespace {

bool isPlainPdfName(const std::string& name)
{
    const std::string ext = ".pdf";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20)
            return false;
    return name.front() != '.';
}

} // namespace

std::filesystem::path helpFilePath(const std::filesystem::path& localeDir, const std::string& translatedName)
{
    return localeDir / (isPlainPdfName(translatedName) ? translatedName : std::string(kHelpFileName));
}

} // namespace holter
