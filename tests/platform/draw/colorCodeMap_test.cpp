#include "platform/draw/colorCodeMap.h"

#include <gtest/gtest.h>

using namespace holter;

TEST(ColorCodeMap, CaseInsensitiveNamesDecimalValues)
{
    ColorCodeMap m;
    m.set("V", 255);
    m.set("v", 16711680); // replaces the line of "V"
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.valueText("V"), "16711680");
    EXPECT_EQ(m.color("V"), 16711680);
    m.set("Ñ", 7);
    EXPECT_EQ(m.color("ñ"), 7);
    m.remove("v");
    EXPECT_FALSE(m.color("V").has_value());
    EXPECT_EQ(m.count(), 1);
}
