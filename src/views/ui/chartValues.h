#pragma once
// Adapters that put one analysis result behind a chart's value interface
// without copying it: every call reads the result's current contents, so a
// redraw shows a new analysis run. A null result reads as empty. The frames
// own their adapters and keep them as long as their charts.
#include "controls/HistogramGraphic.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "analysis/measuredBy.h"

#include <vector>

class TTrend;
class TValueArray;

// Point times (s from the recording start) as wall-clock date-times. For a
// line chart a point without a reading (0) is no value, so the line breaks
// there; bars keep 0.
class TTrendGraphicValues : public TTrendGraphic::ITrendValues {
public:
    TTrendGraphicValues(const TTrend* series, double start, bool line = false, TMeasuredBy measuredBy = {})
        : series(series), start(start), line(line), measuredBy(measuredBy)
    {
    }
    int count() override;
    double time(int i) override;
    double value(int i) override;

    const TTrend* series;
    double start;
    bool line;
    TMeasuredBy measuredBy;
};

class THistogramGraphicValues : public THistogramGraphic::IHistogramValues {
public:
    THistogramGraphicValues(const TTrend* series, double start) : series(series), start(start) {}
    int count() override;
    double value(int i) override;
    void valuesInto(std::vector<double>& out) override;

    const TTrend* series;
    double start; // kept as given; counting needs no time
};

// The pairs (NN(i), NN(i-1)) for i >= 1: one point fewer than intervals.
class TLorenzPlotGraphicValues : public TPlotGraphic::IPlotValues {
public:
    explicit TLorenzPlotGraphicValues(const TTrend* series) : series(series) {}
    int count() override;
    double x(int i) override;
    double y(int i) override;

    const TTrend* series;
};

// A spectrum of n values over 0 .. 0.5 Hz; none when its window lacks the
// data.
class TPSDPlotGraphicValues : public TPlotGraphic::IPlotValues {
public:
    explicit TPSDPlotGraphicValues(const TValueArray* spectrum, TMeasuredBy measuredBy = {})
        : spectrum(spectrum), measuredBy(measuredBy)
    {
    }
    int count() override;
    double x(int i) override;
    double y(int i) override;

    const TValueArray* spectrum;
    TMeasuredBy measuredBy;
};

// Hourly spectra of pointCount values each, one after the other; an hour
// without the data has none.
class TPSDPlot3DGraphicValues : public TPlot3DGraphic::IPlot3DValues {
public:
    TPSDPlot3DGraphicValues(const TValueArray* spectra, int pointCount, double start, int hours,
                            TMeasuredBy measuredBy = {})
        : spectra(spectra), pointCount(pointCount), start(start), hours(hours), measuredBy(measuredBy)
    {
    }
    int xCount() override { return pointCount; }
    int yCount() override { return hours; }
    double x(int j) override;
    double y(int i) override;
    double z(int j, int i) override;

    const TValueArray* spectra;
    int pointCount;
    double start;
    int hours;
    TMeasuredBy measuredBy;
};

// Minute i as (mean RR, mean QT) and (mean RR, mean QTc); a minute without
// beats, or without a QT on the channel, is no point (NaN).
class TQTvsRRPlotGraphicValues : public TPlotGraphic::IPlotValues {
public:
    TQTvsRRPlotGraphicValues(const TTrend* qtSeries, const TTrend* rrSeries) : qtSeries(qtSeries), rrSeries(rrSeries) {}
    int count() override;
    double x(int i) override;
    double y(int i) override;

    const TTrend* qtSeries;
    const TTrend* rrSeries;
};

class TQTcvsRRPlotGraphicValues : public TPlotGraphic::IPlotValues {
public:
    TQTcvsRRPlotGraphicValues(const TTrend* qtcSeries, const TTrend* rrSeries)
        : qtcSeries(qtcSeries), rrSeries(rrSeries)
    {
    }
    int count() override;
    double x(int i) override;
    double y(int i) override;

    const TTrend* qtcSeries;
    const TTrend* rrSeries;
};
