#pragma once
// Whether a chart draws a figure: the analysis that measured it says whether
// it has the data for it, so the charts on screen and in the report leave
// out what the tables print as "-".
#include <vector>

class THolterAnalysis;
class TTrend;
class TValueArray;

// The analysis that measured a result, and the result's name: a figure it
// has not the data for (THolterAnalysis::hasData, per point where it is a
// series) is drawn as nothing, as the tables and the report print "-".
struct TMeasuredBy {
    const THolterAnalysis* analysis = nullptr;
    const char* result = nullptr;
    bool refuses(int point = -1) const;
};

// The values a chart of the result draws, to fit its axis to: a series'
// points, or spectra of pointsEach values one after the other (0: one
// spectrum), but for those without their data.
std::vector<double> drawnValues(const TTrend* series, TMeasuredBy measuredBy);
std::vector<double> drawnSpectra(const TValueArray* spectra, int pointsEach, TMeasuredBy measuredBy);
