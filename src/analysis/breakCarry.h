#pragma once
// A pass reading the beat list in order hands a deleted beat's interval
// break to the next valid beat: no interval runs across a deleted beat
// either, so the break stands before the beat that follows it.
#include "model/beat.h"

namespace holter {

// `carried` holds the breaks waiting for a valid beat.
inline void carryBreak(TBeat& beat, unsigned& carried)
{
    if (!beat.valid) {
        carried |= beat.breakBefore;
        return;
    }
    beat.breakBefore |= carried;
    carried = NoBreak;
}

// The breaks of the deleted beats just before `index`: what a pass that
// starts there carries in.
inline unsigned breaksCarriedTo(TBeatList& beats, int index)
{
    unsigned carried = NoBreak;
    TBeat previous;
    for (int i = index; beats.getPreviousBeat(i, previous) && !previous.valid; i = previous.index)
        carried |= previous.breakBefore;
    return carried;
}

} // namespace holter
