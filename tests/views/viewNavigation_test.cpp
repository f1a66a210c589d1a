#include "app/viewNavigation.h"

#include <gtest/gtest.h>

#include <set>

using holter::ViewStep;

TEST(ViewNavigation, CycleTable)
{
    struct Row {
        std::set<std::string> visible;
        ViewStep next;
        ViewStep previous;
    };
    const Row rows[] = {
        {{}, {true, "compressedEcg"}, {true, "qt"}},
        {{"ecg", "data"}, {true, "compressedEcg"}, {true, "qt"}},
        {{"report"}, {true, "compressedEcg"}, {true, "qt"}},
        {{"compressedEcg"}, {true, "classification"}, {false, "compressedEcg"}},
        {{"average", "ecg"}, {true, "graphics"}, {true, "arrhythmia"}},
        {{"conclusion"}, {true, "pr"}, {true, "events"}},
        {{"qt"}, {false, "qt"}, {true, "hrv"}},
    };
    for (const Row& r : rows) {
        auto visible = [&r](const std::string& v) { return r.visible.count(v) > 0; };
        EXPECT_EQ(holter::nextView(visible), r.next) << r.next.view;
        EXPECT_EQ(holter::previousView(visible), r.previous) << r.previous.view;
    }
}

TEST(ViewNavigation, SevenViewsRecomputeBeforeShowing)
{
    std::set<std::string> autoViews;
    for (const auto& s : holter::viewActionSpecs())
        if (s.autoUpdate)
            autoViews.insert(s.view);
    EXPECT_EQ(autoViews, (std::set<std::string>{"arrhythmia", "average", "graphics", "tables", "pr", "hrv", "qt"}));
}
