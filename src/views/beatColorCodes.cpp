#include "views/beatColorCodes.h"

#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "platform/numtext.h"

namespace holter {

std::vector<std::pair<std::string, int>> configuredBeatColors()
{
    std::vector<std::pair<std::string, int>> colors;
    if (!HolterDatabase)
        return colors;
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        const char* label = TBeatClassification::getBasicTypeLabel(code);
        if (!label)
            continue;
        const std::string value = HolterDatabase->getConfig(std::string("colorCode/") + label);
        if (!value.empty())
            colors.emplace_back(label, numtext::leadingInt(value));
    }
    return colors;
}

} // namespace holter
