#pragma once
// The class each beat stores in the beat list is the truth of its class; the
// classification is derived from it. This compares the two and makes the
// class listings and their sums follow the beats: after a crash or a power
// cut between the beats file and the class file, or for files that were
// damaged or made elsewhere.
#include "model/beatClass.h"

#include <cstdint>
#include <map>
#include <vector>

class TBeatList;
class TBeatClassification;

class TBeatClassRepair {
public:
    // Reads every beat once and compares; writes nothing.
    TBeatClassRepair(TBeatList& beats, TBeatClassification& classes);

    bool isNeeded() const { return strayBeats_ > 0 || !recount_.empty() || !resum_.empty(); }
    // Beats whose stored class is below -1 or names no class: they are
    // written back as deleted (-1) or not classified (0).
    int strayBeats() const { return strayBeats_; }
    // Classes whose members differ from the beats that store their number
    // (a beat missing, listed twice, listed by another class, or no beat).
    int classesRecounted() const { return static_cast<int>(recount_.size()); }
    // Classes with the right members whose sums differ from their values.
    int classesResummed() const { return static_cast<int>(resum_.size()); }
    // Some class gains or loses beats: the counts the user sees change.
    bool changesCounts() const { return strayBeats_ > 0 || !recount_.empty(); }

    // Stored classes first, then every listing and sum that differs. A
    // class other than 0 and -1 left without beats is deleted, as an edit
    // does. The
    // caller then stores the beats and the classification, in that order.
    void apply();

private:
    TBeatClass* classOf(int id) const;

    TBeatList& beats_;
    TBeatClassification& classes_;
    std::vector<std::pair<int, int32_t>> strays_; // beat, the class it gets
    int strayBeats_ = 0;
    std::map<int, std::vector<int>> members_;  // class number -> beats, ascending
    std::map<int, TBeatClass::MeasureSums> sums_;
    std::vector<int> recount_;
    std::vector<int> resum_;
};
