#include "views/viewNavigation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using holter::View;
using holter::ViewStep;

TEST(ViewNavigation, CycleTable)
{
    struct Row {
        std::set<View> visible;
        ViewStep next;
        ViewStep previous;
    };
    const Row rows[] = {
        {{}, {true, View::CompressedEcg}, {true, View::Qt}},
        {{View::Ecg, View::Data}, {true, View::CompressedEcg}, {true, View::Qt}},
        {{View::Report}, {true, View::CompressedEcg}, {true, View::Qt}},
        {{View::CompressedEcg}, {true, View::Classification}, {false, View::CompressedEcg}},
        {{View::Average, View::Ecg}, {true, View::Graphics}, {true, View::Arrhythmia}},
        {{View::Conclusion}, {true, View::Pr}, {true, View::Events}},
        {{View::Qt}, {false, View::Qt}, {true, View::Hrv}},
    };
    for (const Row& r : rows) {
        auto visible = [&r](View v) { return r.visible.count(v) > 0; };
        EXPECT_EQ(holter::nextView(visible), r.next) << holter::viewName(r.next.view);
        EXPECT_EQ(holter::previousView(visible), r.previous) << holter::viewName(r.previous.view);
    }
}

TEST(ViewNavigation, SevenViewsRecomputeBeforeShowing)
{
    std::set<std::string> autoViews;
    for (const auto& v : holter::viewTable())
        if (v.autoUpdate)
            autoViews.insert(v.name);
    EXPECT_EQ(autoViews, (std::set<std::string>{"arrhythmia", "average", "graphics", "tables", "pr", "hrv", "qt"}));
}
