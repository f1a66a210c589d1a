#include "views/ui/chartValues.h"

#include "analysis/result.h"
#include "analysis/trend.h"

#include <limits>

namespace {

constexpr double kDayPerSecond = 1.0 / 86400.0;

int countOf(const TTrend* t) { return t ? t->count() : 0; }
double valueOf(const TTrend* t, int i) { return t ? t->getValue(i) : 0.0; }

int countOf(const TValueArray* a) { return a ? static_cast<int>(a->values.size()) : 0; }
double valueOf(const TValueArray* a, int i)
{
    return a && i >= 0 && i < countOf(a) ? a->values[static_cast<std::size_t>(i)] : 0.0;
}

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace

int TTrendGraphicValues::count() { return countOf(series); }
double TTrendGraphicValues::time(int i) { return start + (series ? series->getTime(i) : 0.0) * kDayPerSecond; }
double TTrendGraphicValues::value(int i)
{
    if (measuredBy.refuses(i))
        return kNoValue;
    return line && series ? trendLineValue(*series, i) : valueOf(series, i);
}

int THistogramGraphicValues::count() { return countOf(series); }
double THistogramGraphicValues::value(int i) { return valueOf(series, i); }
void THistogramGraphicValues::valuesInto(std::vector<double>& out)
{
    if (series)
        series->valuesInto(out);
    else
        out.clear();
}

int TLorenzPlotGraphicValues::count()
{
    const int n = countOf(series);
    return n > 1 ? n - 1 : 0;
}
double TLorenzPlotGraphicValues::x(int i) { return valueOf(series, i + 1); }
double TLorenzPlotGraphicValues::y(int i) { return valueOf(series, i); }

int TPSDPlotGraphicValues::count() { return measuredBy.refuses() ? 0 : countOf(spectrum); }
double TPSDPlotGraphicValues::x(int i)
{
    const int n = countOf(spectrum);
    return n > 0 ? i * 0.5 / n : 0.0;
}
double TPSDPlotGraphicValues::y(int i) { return valueOf(spectrum, i); }

double TPSDPlot3DGraphicValues::x(int j) { return pointCount > 0 ? j * 0.5 / pointCount : 0.0; }
double TPSDPlot3DGraphicValues::y(int i) { return start + i / 24.0; }
double TPSDPlot3DGraphicValues::z(int j, int i)
{
    if (i < 0 || i >= hours || j < 0 || j >= pointCount)
        return 0.0;
    if (measuredBy.refuses(i))
        return kNoValue;
    return valueOf(spectra, j + i * pointCount);
}

namespace {

// A minute without an RR and a QT reading is no point: NaN on both axes,
// which the plot leaves out, instead of a QT of 0 at RR 0.
constexpr double kNoPoint = kNoValue;

bool qtMinute(const TTrend* qt, const TTrend* rr, int i)
{
    return qt && rr && trendHasReading(*qt, i) && trendHasReading(*rr, i);
}

} // namespace

int TQTvsRRPlotGraphicValues::count() { return countOf(rrSeries); }
double TQTvsRRPlotGraphicValues::x(int i) { return qtMinute(qtSeries, rrSeries, i) ? valueOf(rrSeries, i) : kNoPoint; }
double TQTvsRRPlotGraphicValues::y(int i) { return qtMinute(qtSeries, rrSeries, i) ? valueOf(qtSeries, i) : kNoPoint; }

int TQTcvsRRPlotGraphicValues::count() { return countOf(rrSeries); }
double TQTcvsRRPlotGraphicValues::x(int i) { return qtMinute(qtcSeries, rrSeries, i) ? valueOf(rrSeries, i) : kNoPoint; }
double TQTcvsRRPlotGraphicValues::y(int i) { return qtMinute(qtcSeries, rrSeries, i) ? valueOf(qtcSeries, i) : kNoPoint; }
