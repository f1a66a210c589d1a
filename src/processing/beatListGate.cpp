#include "processing/beatListGate.h"

template <class R, class F>
R TGatedBeatList::read(R closed, F f)
{
    if (!gate.open)
        return closed;
    const std::lock_guard lock(gate.mutex);
    return gate.open ? f(*gate.list) : closed;
}

int TGatedBeatList::getCount()
{
    return read(0, [](TBeatList& l) { return l.getCount(); });
}

bool TGatedBeatList::getBeat(int index, TBeat& beat)
{
    return read(false, [&](TBeatList& l) { return l.getBeat(index, beat); });
}

bool TGatedBeatList::getNextBeat(int index, TBeat& beat)
{
    return read(false, [&](TBeatList& l) { return l.getNextBeat(index, beat); });
}

bool TGatedBeatList::getPreviousBeat(int index, TBeat& beat)
{
    return read(false, [&](TBeatList& l) { return l.getPreviousBeat(index, beat); });
}

bool TGatedBeatList::getFirstBeat(TBeat& beat)
{
    return read(false, [&](TBeatList& l) { return l.getFirstBeat(beat); });
}

bool TGatedBeatList::getLastBeat(TBeat& beat)
{
    return read(false, [&](TBeatList& l) { return l.getLastBeat(beat); });
}

int TGatedBeatList::addBeat(const TBeat&)
{
    return -1;
}
