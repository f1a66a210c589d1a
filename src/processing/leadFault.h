#pragma once
// Where one lead carries no ECG while another does: its electrode off or its
// cable broken, so that it reads flat at one level (zeros, or pinned at full
// scale) or only mains hum. A lead has failed over a still stretch of its own
// (TLeadStillness) where another lead still shows the heart: a mark of
// another lead's detection lies inside the stretch, where that lead is not
// still itself. Where every lead falls quiet together, as in a pause, no
// lead has failed: the stretch is a pause (or, flat on every lead, no signal
// at all), and the beat that ends it is kept on whichever lead shows it.
//
// A failed lead counts as failed from 1 s before its stretch to 1 s after
// it: the step in or out reaches the waves of the beat it cuts (a P wave up
// to 0.3 s before its QRS, a T wave up to 0.6 s after) and the tiles on
// either side of it.
//
// Each lead's still stretches and marks are taken in order; a stretch
// covering a mark is known by the time the mark is taken (the detector reads
// the stillness a block ahead of its marks).
#include "processing/leadStillness.h"

#include <cstdint>
#include <vector>

class TLeadFault {
public:
    // Reach of a failed stretch beyond its ends, in seconds.
    static constexpr double reachSeconds = 1.0;
    static constexpr int maxLeads = 4;

    void start(int leads, int samplingRate);
    // The next part of each lead's stillness, every lead read as far as the
    // others.
    void take(const TLeadStillness::Part* parts);
    // A mark of `lead`'s detection at sample `at`.
    void noteMark(int lead, std::int64_t at);

    // Whether `lead` has failed within reach of the samples from .. to (with
    // `humming`, only over a stretch that hums).
    bool failedNear(int lead, std::int64_t from, std::int64_t to, bool humming = false) const;
    // Which leads have failed within reach of from .. to; none when every
    // lead has (a stretch without signal is no lead's fault).
    void failedLeads(std::int64_t from, std::int64_t to, bool (&failed)[maxLeads], bool humming = false) const;

    // Forgets the stretches of every lead that end before `sample`.
    void forgetBefore(std::int64_t sample);

private:
    struct Still {
        std::int64_t first = 0;
        std::int64_t end = 0;
        bool hums = false;
        bool shown = false; // another lead showed the heart inside
    };
    struct Lead {
        std::vector<Still> ended;
        Still underWay;
        bool hasUnderWay = false;
    };

    // Whether any lead has a still stretch known: most of a recording has none.
    bool anyStill() const;
    // Whether `at` lies inside one of the lead's still stretches; that
    // stretch, or null.
    static Still* stillAt(Lead& lead, std::int64_t at);
    static const Still* stillAt(const Lead& lead, std::int64_t at);

    std::vector<Lead> leads;
    std::int64_t reach = 0;
};
