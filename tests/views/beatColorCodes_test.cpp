// The one rule by which the ECG, compressed-ECG and classification views
// read the beat colours.
#include "views/beatColorCodes.h"

#include "model/beatClassification.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <map>

TEST(BeatColors, EachConfiguredTypeWithItsLeadingDecimalValue)
{
    ScopedTypeLabels labels;
    const std::string n = TBeatClassification::getBasicTypeLabel(0);
    const std::string v = TBeatClassification::getBasicTypeLabel(1);
    struct Case {
        const char* name;
        std::map<std::string, std::string> config;
        holter::BeatColors expected;
    } cases[] = {
        {"nothing configured", {}, {}},
        {"two types", {{"colorCode/" + n, "255"}, {"colorCode/" + v, "16711680"}}, {{n, 255}, {v, 16711680}}},
        // As the colour dialog reads a value: its leading decimal digits.
        {"trailing text", {{"colorCode/" + v, "49087 "}}, {{v, 49087}}},
        {"no digits", {{"colorCode/" + n, "rojo"}}, {{n, 0}}},
        {"an empty value counts as unset", {{"colorCode/" + n, ""}}, {}},
    };
    for (const Case& c : cases) {
        const auto lookup = [&](const std::string& key) {
            const auto it = c.config.find(key);
            return it == c.config.end() ? std::string() : it->second;
        };
        EXPECT_EQ(holter::beatColors(lookup), c.expected) << c.name;
    }
}
