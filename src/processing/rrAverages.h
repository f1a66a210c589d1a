#pragma once
// The running mean RR interval one lead's QRS detection goes by: the two
// averages of Pan and Tompkins (IEEE Trans. Biomed. Eng. 32(3):230-236,
// 1985). The first is the mean of the eight most recent intervals; the
// second the mean of the eight most recent that lay within 92-116 % of it
// (the regular range). The regular one is used while the rhythm stays in
// its range, the first one when the rhythm leaves it; once every interval
// held lies within the range of their own mean, the regular average starts
// again from them (the rhythm is regular at a new rate). Pan and Tompkins
// replace the regular average only so, which an irregular rhythm (atrial
// fibrillation) never does: there it restarts from the eight latest once
// none of them and not their mean lies in its range. So no start, no
// interval in artefact and no rate change holds the mean, nor the regular
// average, for longer than eight beats.
#include <array>

class TRRAverages {
public:
    // Intervals each average holds.
    static constexpr int held = 8;

    // Takes the RR interval (seconds, above 0) of a beat just accepted.
    void add(double rr);
    // Forgets every interval (a lead that starts afresh).
    void clear();
    // Intervals taken since the last clear, at most `held`.
    int count() const { return recent.count; }
    // The mean RR the detection goes by; 0 while no interval is held.
    double mean() const;
    // The regular average, where one is held (else mean()): a beat is
    // missing when an interval passes it by far, as Pan and Tompkins'
    // search back goes by it, so an irregular stretch that lowers mean()
    // does not send the search back through every long interval.
    double regularMean() const;

private:
    struct TRing {
        std::array<double, held> rr{};
        int count = 0;
        int next = 0;
        void add(double value);
        double mean() const;
    };

    TRing recent;
    TRing regular;
    // Whether the last interval lay within the regular average's range.
    bool regularRhythm = false;
    // Intervals in a row outside the regular average's range.
    int outside = 0;
};
