#pragma once
// A digest of the NN and NN-difference values of each window (an hour, a
// five-minute segment) the last HRV pass computed, so that the figures of a
// window whose values are the same as then are taken over instead of
// computed again: after a beat edit only the windows holding changed
// intervals are. Digests, not copies: a two-day pass's series would be held
// twice.
#include <cstdint>
#include <map>
#include <utility>

class TTrend;

class THRVWindowCache {
public:
    // The series of the pass under way, read until `keep`.
    void compare(const TTrend& nn, const TTrend& diff);
    // True when the window (from, to), from < to, holds in both series
    // exactly the values it held in the last kept pass. False before any,
    // for a window that pass did not ask about, and for one that wraps
    // (from >= to), which is neither digested nor noted. The window is noted
    // for the next pass.
    bool unchanged(double from, double to);
    // The windows asked about in this pass become the last pass's.
    void keep();
    // Nothing kept: every window counts as changed.
    void clear();

private:
    // Two independent 64-bit digests of the values and their count.
    struct Digest {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool operator==(const Digest&) const = default;
    };
    using Windows = std::map<std::pair<double, double>, Digest>;
    Digest digestOf(double from, double to) const;

    const TTrend* nn = nullptr;
    const TTrend* diff = nullptr;
    Windows kept;
    Windows asked;
};
