#pragma once
// The NN and NN-difference values of the last HRV pass, so that the figures
// of a window (an hour, a five-minute segment) whose values are the same as
// then are taken over instead of computed again: after a beat edit only the
// windows holding changed intervals are.
#include <vector>

class TTrend;

class THRVWindowCache {
public:
    // The series of the pass under way, read until `keep`.
    void compare(const TTrend& nn, const TTrend& diff);
    // True when the window (from, to), from < to, holds in both series
    // exactly the values it held in the last kept pass. False before any.
    bool unchanged(double from, double to) const;
    // The series as they are now become the last pass's.
    void keep();
    // Nothing kept: every window counts as changed.
    void clear();

private:
    struct Series {
        std::vector<double> times;
        std::vector<double> values;
    };
    static bool sameSlice(const Series& before, const TTrend& now, double from, double to);

    const TTrend* nn = nullptr;
    const TTrend* diff = nullptr;
    bool kept = false;
    Series lastNN;
    Series lastDiff;
};
