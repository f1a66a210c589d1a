#include "views/beatEditMenu.h"

#include "model/beat.h"

namespace holter {

bool canReclassifyClass(const TBeat& beat) { return beat.valid && beat.classId > 0; }
bool canReclassifyBeat(const TBeat& beat) { return beat.valid && beat.classId >= 0; }

BeatEditMenuState beatEditMenuState(const TBeat* beat)
{
    BeatEditMenuState s;
    if (!beat)
        return s;
    s.reclassifyClass = canReclassifyClass(*beat);
    s.reclassifyBeat = canReclassifyBeat(*beat);
    s.deleteBeat = s.reclassifyBeat;
    s.undeleteBeat = !s.reclassifyBeat;
    return s;
}

} // namespace holter
