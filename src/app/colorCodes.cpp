#include "app/colorCodes.h"

#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "platform/numtext.h"

#include <cctype>

namespace holter {

std::vector<ColorCode> readColorCodes(THolterDatabase& database)
{
    std::vector<ColorCode> codes;
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        const std::string label = TBeatClassification::getBasicTypeLabel(code);
        if (label.empty())
            break;
        ColorCode entry{label, code == typeV ? 255u : code == typeS ? 16711680u : 0u};
        const std::string stored = database.getConfig("colorCode/" + label);
        std::size_t skip = 0;
        while (skip < stored.size() && std::isspace(static_cast<unsigned char>(stored[skip])))
            ++skip;
        if (skip < stored.size() && std::isdigit(static_cast<unsigned char>(stored[skip])))
            entry.color = static_cast<std::uint32_t>(numtext::leadingInt(stored)) & 0xFFFFFFu;
        codes.push_back(entry);
    }
    return codes;
}

void writeColorCodes(THolterDatabase& database, const std::vector<ColorCode>& codes)
{
    for (const ColorCode& entry : codes)
        database.setConfig("colorCode/" + entry.label, numtext::formatInt(entry.color));
}

} // namespace holter
