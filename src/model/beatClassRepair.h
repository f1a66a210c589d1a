#pragma once
// The class each beat stores in the beat list is the truth of its class; the
// classification is derived from it. This compares the two and makes the
// class listings and their sums follow the beats: after a crash or a power
// cut between the beats file and the class file, or for files that were
// damaged or made elsewhere.
#include "model/beatClass.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class TBeatList;
class TBeatClassification;

class TBeatClassRepair {
public:
    struct Options {
        // Classes whose record was not read whole: their members and sums
        // are taken again from the beats whatever they hold.
        std::set<int> recount;
        // The beats file must not be written (its size is damaged): a beat
        // stored below -1 is listed as deleted without being written.
        bool writeBeats = true;
    };

    // Reads every beat once and compares; writes nothing.
    TBeatClassRepair(TBeatList& beats, TBeatClassification& classes, const Options& options);
    TBeatClassRepair(TBeatList& beats, TBeatClassification& classes) : TBeatClassRepair(beats, classes, {}) {}

    bool isNeeded() const
    {
        return strayBeats_ > 0 || !recount_.empty() || !resum_.empty() || !lost_.empty();
    }
    // Beats whose stored class is below -1: they are written back as
    // deleted (-1), as the analyses read them already.
    int strayBeats() const { return strayBeats_; }
    // Classes whose members differ from the beats that store their number
    // (a beat missing, listed twice, listed by another class, or no beat),
    // or that were rebuilt.
    int classesRecounted() const { return static_cast<int>(recount_.size()); }
    // Classes with the right members whose sums differ from their values.
    int classesResummed() const { return static_cast<int>(resum_.size()); }
    // Classes the classification lacks that beats name (a class file cut,
    // damaged or older than the beats): rebuilt from those beats, without
    // the label that was lost, so no beat loses its class.
    int classesRebuilt() const { return static_cast<int>(lost_.size()); }
    // The beats of the recounted and rebuilt classes: those whose class was
    // taken again from the beats file.
    int beatsRecounted() const { return beatsRecounted_; }
    // The beats of the rebuilt classes: those that lost their label.
    int beatsUnlabelled() const { return beatsUnlabelled_; }
    // Some class gains or loses beats: the counts the user sees change.
    bool changesCounts() const { return strayBeats_ > 0 || !recount_.empty(); }

    // Rebuilt classes first (unlabelled: type U), then stored classes, then
    // every listing and sum that differs. A class other than 0 and -1 left
    // without beats is deleted, as an edit does. The caller then stores the
    // beats and the classification, in that order.
    void apply();

private:
    TBeatClass* classOf(int id) const;

    TBeatList& beats_;
    TBeatClassification& classes_;
    std::vector<std::pair<int, int32_t>> strays_; // beat, the class it gets
    int strayBeats_ = 0;
    std::map<int, std::vector<int>> members_;  // class number -> beats, ascending
    std::map<int, TBeatClass::MeasureSums> sums_;
    std::set<int> lost_;
    std::vector<int> recount_;
    std::vector<int> resum_;
    int beatsRecounted_ = 0;
    int beatsUnlabelled_ = 0;
};
