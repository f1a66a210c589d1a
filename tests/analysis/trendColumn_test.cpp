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
        EXPECT_EQ(column.heldInThousandths(), c.inThousandths) << c.what;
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
    struct Case {
        const char* what;
        const std::vector<double>& old;
        const std::vector<double>& made;
    } cases[] = {
        {"thousandths into thousandths", ms, msMade},
        {"doubles into thousandths", ms, wideMade},
        {"thousandths into doubles", wide, msMade},
        {"doubles into doubles", wide, wideMade},
    };
    for (const Case& c : cases) {
        std::vector<double> expected = c.old;
        expected.erase(expected.begin() + 1, expected.begin() + 3);
        expected.insert(expected.begin() + 1, c.made.begin(), c.made.end());

        TTrendColumn column = columnOf(c.old);
        const TTrendColumn made = columnOf(c.made);
        ASSERT_EQ(column.heldInThousandths(), &c.old == &ms) << c.what;
        ASSERT_EQ(made.heldInThousandths(), &c.made == &msMade) << c.what;
        const auto at = column.erase(column.begin() + 1, column.begin() + 3);
        column.insert(at, made.begin(), made.end());
        expectBits(column, expected, c.what);

        // Part of a column, and nothing.
        column.insert(column.end(), made.begin() + 1, made.end());
        column.insert(column.begin(), made.begin(), made.begin());
        expected.push_back(c.made.back());
        expectBits(column, expected, c.what);

        column.clear();
        EXPECT_TRUE(column.empty()) << c.what;
        column.push_back(0.25);
        EXPECT_TRUE(column.heldInThousandths()) << c.what;
    }
}
