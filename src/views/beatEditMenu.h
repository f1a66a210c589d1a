#pragma once
// Which beat edits the strip's pop-up offers for the selected beat.
class TBeat;

namespace holter {

struct BeatEditMenuState {
    bool reclassifyClass = false;
    bool reclassifyBeat = false;
    bool deleteBeat = false;
    bool undeleteBeat = false;
};

// Null: no beat selected, nothing offered.
BeatEditMenuState beatEditMenuState(const TBeat* beat);

// A whole class is relabelled only for an ordinary class; one beat for any
// usable beat, classified or not.
bool canReclassifyClass(const TBeat& beat);
bool canReclassifyBeat(const TBeat& beat);

} // namespace holter
