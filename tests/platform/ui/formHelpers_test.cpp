// Widths drawn for an 8-point font, taken to the font in use: wider for a
// larger font, never narrower for a smaller one.
#include "platform/ui/formHelpers.h"

#include "support/qtApp.h"

#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

TEST(FontScaled, WidensWithTheFontAndNeverNarrows)
{
    testApp();
    const struct {
        int pixelSize;
        int width;
        bool wider;
    } cases[] = {{4, 176, false}, {24, 176, true}, {24, 233, true}, {24, 0, false}};
    for (const auto& c : cases) {
        QWidget w;
        QFont f = w.font();
        f.setPixelSize(c.pixelSize);
        w.setFont(f);
        const int scaled = holter::fontScaled(w, c.width);
        if (c.wider)
            EXPECT_GT(scaled, c.width * 3 / 2) << c.pixelSize << " " << c.width;
        else
            EXPECT_EQ(scaled, c.width) << c.pixelSize << " " << c.width;
    }
}
