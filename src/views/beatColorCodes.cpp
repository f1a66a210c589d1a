#include "views/beatColorCodes.h"

#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "platform/numtext.h"

namespace holter {

BeatColors beatColors(const std::function<std::string(const std::string& key)>& config)
{
    BeatColors colors;
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        const char* label = TBeatClassification::getBasicTypeLabel(code);
        if (!label)
            break;
        const std::string value = config(std::string("colorCode/") + label);
        if (!value.empty())
            colors.emplace_back(label, numtext::leadingInt(value));
    }
    return colors;
}

BeatColors configuredBeatColors(THolterDatabase& database)
{
    return beatColors([&database](const std::string& key) { return database.getConfig(key); });
}

} // namespace holter
