#include "processing/rrAverages.h"

#include <algorithm>

namespace {

// The regular range, as shares of the regular average (Pan and Tompkins'
// RR LOW LIMIT and RR HIGH LIMIT).
constexpr double lowLimit = 0.92;
constexpr double highLimit = 1.16;

bool within(double rr, double mean)
{
    return rr >= lowLimit * mean && rr <= highLimit * mean;
}

} // namespace

void TRRAverages::TRing::add(double value)
{
    rr[static_cast<std::size_t>(next)] = value;
    next = (next + 1) % held;
    count = std::min(count + 1, held);
}

double TRRAverages::TRing::mean() const
{
    if (count == 0)
        return 0.0;
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += rr[static_cast<std::size_t>(k)];
    return sum / count;
}

void TRRAverages::add(double rr)
{
    recent.add(rr);
    regularRhythm = regular.count > 0 && within(rr, regular.mean());
    if (regularRhythm) {
        outside = 0;
        regular.add(rr);
        return;
    }
    ++outside;
    // Two intervals at least, so that one interval alone never sets it.
    const double m = recent.mean();
    const auto begin = recent.rr.begin(), end = begin + recent.count;
    if (recent.count >= 2 && std::all_of(begin, end, [m](double x) { return within(x, m); })) {
        regular = recent;
        regularRhythm = true;
        outside = 0;
        return;
    }
    // The rhythm the regular average was learnt on is gone: none of the
    // last eight intervals lies in its range, nor does their mean (a
    // bigeminy's pairs average to its rhythm and keep it). An irregular
    // rhythm never passes the test above, so it restarts from them here.
    if (regular.count > 0 && outside >= held && !within(m, regular.mean())) {
        regular = recent;
        outside = 0;
    }
}

void TRRAverages::clear()
{
    *this = TRRAverages();
}

double TRRAverages::mean() const
{
    return regularRhythm ? regular.mean() : recent.mean();
}

double TRRAverages::regularMean() const
{
    return regular.count > 0 ? regular.mean() : recent.mean();
}
