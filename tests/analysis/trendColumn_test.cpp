#include "analysis/trendColumn.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::uint64_t bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

// Whether the column reads back exactly these numbers, bit for bit.
void expectBits(const TTrendColumn& column, const std::vector<double>& numbers, const char* what)
{
    ASSERT_EQ(column.size(), numbers.size()) << what;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(bits(column[i]), bits(numbers[i])) << what << " at " << i;
}

TTrendColumn columnOf(const std::vector<double>& numbers)
{
    TTrendColumn c;
    for (double x : numbers)
        c.push_back(x);
    return c;
}

} // namespace

TEST(TrendColumn, ReadsBackEveryNumberBitForBit)
{
    // Beat times and RR intervals as the beats file gives them back, then
    // numbers no count of thousandths reads back as.
    const std::int32_t lastMs = 48 * 3600 * 1000 + 999;
    struct Case {
        const char* what;
        std::vector<double> numbers;
        bool inThousandths;
    } cases[] = {
        {"stored milliseconds", {0 * 0.001, 1 * 0.001, 797 * 0.001, lastMs * 0.001, -250 * 0.001}, true},
        {"a sum of two", {0.797, 0.797 - 0.793}, false},
        {"between two thousandths", {0.001, 0.0015}, false},
        {"negative zero", {0.5, -0.0}, false},
        {"beyond the counts", {1.0, 3e6}, false},
        {"not a number", {1.0, std::numeric_limits<double>::quiet_NaN()}, false},
    };
    for (const Case& c : cases) {
        const TTrendColumn column = columnOf(c.numbers);
        EXPECT_EQ(column.heldInCounts(), c.inThousandths) << c.what;
        expectBits(column, c.numbers, c.what);
        expectBits(TTrendColumn(std::vector<double>(column.begin(), column.end())), c.numbers, c.what);
    }
}

TEST(TrendColumn, SplicesAsAPlainSeriesWhateverEachSideHolds)
{
    // What a pass taken up again after an edit does: the hours' points
    // erased and the rerun's put in their place.
    const std::vector<double> ms{1.0, 1.25, 2.5, 3.75, 5.0};
    const std::vector<double> msMade{1.5, 1.75};
    const std::vector<double> wide{1.0, 1.0 + 1e-9, 2.5, 3.75, 5.0};
    const std::vector<double> wideMade{1.5 + 1e-9, 1.75};
    const double step = 0.05; // an ST level's step, in mm
    const std::vector<double> steps{1 * step, 3 * step, -2 * step, 7 * step, 0 * step};
    const std::vector<double> stepsMade{5 * step, -1 * step};
    struct Case {
        const char* what;
        const std::vector<double>& old;
        double oldUnit;
        bool oldInCounts;
        const std::vector<double>& made;
        double madeUnit;
        bool madeInCounts;
    } cases[] = {
        {"thousandths into thousandths", ms, 0.001, true, msMade, 0.001, true},
        {"doubles into thousandths", ms, 0.001, true, wideMade, 0.001, false},
        {"thousandths into doubles", wide, 0.001, false, msMade, 0.001, true},
        {"doubles into doubles", wide, 0.001, false, wideMade, 0.001, false},
        {"steps into steps", steps, step, true, stepsMade, step, true},
        {"thousandths into steps", steps, step, true, msMade, 0.001, true},
        {"steps into thousandths", ms, 0.001, true, stepsMade, step, true},
    };
    for (const Case& c : cases) {
        std::vector<double> expected = c.old;
        expected.erase(expected.begin() + 1, expected.begin() + 3);
        expected.insert(expected.begin() + 1, c.made.begin(), c.made.end());

        TTrendColumn column;
        column.setUnit(c.oldUnit);
        for (double x : c.old)
            column.push_back(x);
        TTrendColumn made;
        made.setUnit(c.madeUnit);
        for (double x : c.made)
            made.push_back(x);
        ASSERT_EQ(column.heldInCounts(), c.oldInCounts) << c.what;
        ASSERT_EQ(made.heldInCounts(), c.madeInCounts) << c.what;
        const auto at = column.erase(column.begin() + 1, column.begin() + 3);
        column.insert(at, made.begin(), made.end());
        expectBits(column, expected, c.what);

        // Part of a column, and nothing.
        column.insert(column.end(), made.begin() + 1, made.end());
        column.insert(column.begin(), made.begin(), made.begin());
        expected.push_back(c.made.back());
        expectBits(column, expected, c.what);

        // A unit set on a column that holds counts keeps its numbers.
        column.setUnit(c.oldUnit * 2);
        expectBits(column, expected, c.what);

        column.clear();
        EXPECT_TRUE(column.empty()) << c.what;
        column.push_back(c.oldUnit * 2 * 3);
        EXPECT_TRUE(column.heldInCounts()) << c.what;
    }
}
