#include "views/viewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

using holter::TViewLayout;
using holter::View;

namespace {

// Every view's name, in the table's order.
std::vector<std::string> allNames()
{
    std::vector<std::string> out;
    for (const holter::ViewEntry& e : holter::viewTable())
        out.push_back(e.name);
    return out;
}

// The names that answer visible, in table order.
std::vector<std::string> visible(const TViewLayout& l)
{
    std::vector<std::string> out;
    for (const auto& n : allNames())
        if (l.isViewVisible(holter::viewNamed(n)))
            out.push_back(n);
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(ViewLayout, EveryViewIsFoundByItsOwnNameAndNoOther)
{
    std::vector<holter::View> found;
    for (const holter::ViewEntry& e : holter::viewTable()) {
        EXPECT_EQ(holter::viewNamed(e.name), e.view) << e.name;
        EXPECT_EQ(holter::viewName(e.view), e.name);
        found.push_back(e.view);
    }
    std::sort(found.begin(), found.end());
    for (int i = 0; i < holter::kViewCount; ++i)
        EXPECT_EQ(found.at(static_cast<size_t>(i)), static_cast<holter::View>(i));
    // Compared exactly: no case folding, no trimming.
    for (const char* unknown : {"ECG", "Report", "", "graphics "}) {
        EXPECT_FALSE(holter::viewByName(unknown)) << unknown;
        EXPECT_THROW(holter::viewNamed(unknown), std::invalid_argument) << unknown;
    }
}

// A table with a row left out (the rows after it move up, the last is
// zeros, as an initializer one row short leaves it), a view twice or a name
// twice is refused naming the view, the first use at start-up rather than a
// crash.
TEST(ViewLayout, ATableWithARowLeftOutOrTwiceIsRefusedNamingTheView)
{
    using Rows = std::array<holter::ViewEntry, holter::kViewCount>;
    const Rows whole = holter::viewTable();
    EXPECT_NO_THROW(holter::checkedViewRows(whole));
    auto refusal = [](const Rows& rows) -> std::string {
        try {
            holter::checkedViewRows(rows);
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "accepted";
    };
    // Each view left out in turn is named by its enumerator.
    for (std::size_t left = 0; left < whole.size(); ++left) {
        Rows rows{};
        std::copy_if(whole.begin(), whole.end(), rows.begin(),
                     [&](const holter::ViewEntry& e) { return &e != &whole[left]; });
        EXPECT_EQ(refusal(rows), "viewTable: no row for " + holter::viewEnumerator(whole[left].view))
            << whole[left].name;
    }
    // The enumerators' names follow the enum: each is its view's name.
    auto lower = [](std::string_view s) {
        std::string l(s);
        std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return l;
    };
    for (int v = 0; v < holter::kViewCount; ++v)
        EXPECT_EQ(lower(holter::kViewEnumerators[v]), lower(holter::viewName(View(v))));
    EXPECT_EQ(holter::viewEnumerator(View::Tables), "View::Tables");
    Rows twice = whole;
    twice[3].view = twice[5].view;
    EXPECT_EQ(refusal(twice), std::string("viewTable: a view twice, at ") + twice[5].name);
    Rows sameName = whole;
    sameName[6].name = sameName[2].name;
    EXPECT_EQ(refusal(sameName), std::string("viewTable: a name twice: ") + sameName[2].name);
}

// Each row: the steps from a freshly bound window ("+name" shows, "-name"
// hides) and the views that answer visible afterwards.
TEST(ViewLayout, ShowAndHideSequences)
{
    struct Row {
        Names steps;
        Names expected;
    };
    const std::vector<Row> rows = {
        {{}, {"ecg", "data"}},
        {{"+graphics"}, {"ecg", "data", "graphics"}},
        {{"+graphics", "+tables"}, {"ecg", "data", "tables"}},
        // The report takes the strip and the data panel with it...
        {{"+report"}, {"report"}},
        // ...and gives them back as it found them whichever way it is left:
        // for another main view,
        {{"+report", "+graphics"}, {"ecg", "data", "graphics"}},
        {{"+classification", "+report", "+classification"}, {"ecg", "data", "classification"}},
        {{"-data", "+graphics", "+report", "+tables"}, {"ecg", "tables"}},
        {{"+report", "+graphics", "+ecg", "+data"}, {"ecg", "data", "graphics"}},
        // hidden, with the main view it covered,
        {{"+report", "-report"}, {"ecg", "data"}},
        {{"+graphics", "+report", "-report"}, {"ecg", "data", "graphics"}},
        {{"+graphics", "+report", "+report", "-report"}, {"ecg", "data", "graphics"}},
        {{"-ecg", "+average", "+report", "-report"}, {"data", "average"}},
        {{"+graphics", "+report", "+ecg", "+report", "-report"}, {"ecg", "data"}},
        // or by another main view's name, which hides the one shown.
        {{"+graphics", "+report", "-tables"}, {"ecg", "data"}},
        // Any main view's name hides the one shown.
        {{"+graphics", "-tables"}, {"ecg", "data"}},
        {{"+graphics", "-ecg"}, {"data", "graphics"}},
        {{"-ecg", "+graphics"}, {"data", "graphics"}},
        {{"-data", "-ecg"}, {}},
        // The strip or the data panel asked for while the report is up: the
        // report goes and both come back as the report found them.
        {{"+report", "+ecg"}, {"ecg", "data"}},
        {{"+report", "+data"}, {"ecg", "data"}},
        {{"+graphics", "+report", "+ecg"}, {"ecg", "data"}},
        {{"-data", "+report", "+ecg"}, {"ecg"}},
        {{"-data", "+report", "+report", "+data"}, {"ecg", "data"}},
        {{"-ecg", "+report", "+data"}, {"data"}},
        {{"+qt", "-ecg", "-qt", "+ecg"}, {"ecg", "data"}},
    };
    for (const Row& row : rows) {
        TViewLayout l;
        std::string trace;
        for (const std::string& step : row.steps) {
            trace += step + " ";
            if (step[0] == '+')
                l.showView(holter::viewNamed(step.substr(1)));
            else
                l.hideView(holter::viewNamed(step.substr(1)));
        }
        EXPECT_EQ(visible(l), row.expected) << trace;
    }
}

TEST(ViewLayout, EffectsOfShowing)
{
    TViewLayout l;
    EXPECT_TRUE(l.showView(View::Report).prepareReport);
    EXPECT_FALSE(l.showView(View::Report).showAverageBeat);
    const auto average = l.showView(View::Average);
    EXPECT_TRUE(average.showAverageBeat);
    EXPECT_FALSE(average.prepareReport);
    EXPECT_FALSE(l.showView(View::Graphics).showAverageBeat);
    EXPECT_FALSE(l.showView(View::Ecg).prepareReport);
    // The average view the report covered comes back with the strip's beat.
    l.showView(View::Average);
    l.showView(View::Report);
    const auto back = l.hideView(View::Report);
    EXPECT_TRUE(back.showAverageBeat);
    EXPECT_FALSE(back.prepareReport);
}

TEST(ViewLayout, AreaAndStripStateForThePanels)
{
    TViewLayout l;
    EXPECT_FALSE(l.viewAreaShown());
    l.showView(View::Pr);
    EXPECT_TRUE(l.viewAreaShown());
    EXPECT_TRUE(l.frameShown(holter::View::Pr));
    l.hideView(View::Pr);
    // The frame keeps its flag; the area is what hides it.
    EXPECT_FALSE(l.viewAreaShown());
    EXPECT_FALSE(l.isViewVisible(View::Pr));
    EXPECT_TRUE(l.ecgShown());

    // Left for the strip, the report takes its area with it: the strip fills
    // the window, no empty area above it.
    for (const View back : {View::Ecg, View::Data}) {
        l.showView(View::Report);
        l.showView(back);
        EXPECT_FALSE(l.viewAreaShown());
        EXPECT_FALSE(l.frameShown(View::Report));
        EXPECT_TRUE(l.ecgShown());
    }
}
