#include "analysis/measuredBy.h"

#include "analysis/holterAnalysis.h"
#include "analysis/result.h"
#include "analysis/trend.h"

#include <cstddef>

bool TMeasuredBy::refuses(int point) const
{
    return analysis && result && !analysis->hasData(result, point);
}

std::vector<double> drawnValues(const TTrend* series, TMeasuredBy measuredBy)
{
    std::vector<double> out;
    const int n = series ? series->count() : 0;
    for (int i = 0; i < n; ++i)
        if (!measuredBy.refuses(i))
            out.push_back(series->getValue(i));
    return out;
}

std::vector<double> drawnSpectra(const TValueArray* spectra, int pointsEach, TMeasuredBy measuredBy)
{
    if (!spectra)
        return {};
    if (pointsEach <= 0)
        return measuredBy.refuses() ? std::vector<double>() : spectra->values;
    std::vector<double> out;
    const auto each = static_cast<std::size_t>(pointsEach);
    for (std::size_t i = 0; (i + 1) * each <= spectra->values.size(); ++i)
        if (!measuredBy.refuses(static_cast<int>(i))) {
            const auto from = spectra->values.begin() + static_cast<std::ptrdiff_t>(i * each);
            out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(each));
        }
    return out;
}
