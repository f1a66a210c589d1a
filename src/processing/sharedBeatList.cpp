#include "processing/sharedBeatList.h"

int TSharedBeatList::getCount()
{
    const std::lock_guard lock(mutex);
    return list.getCount();
}

bool TSharedBeatList::getBeat(int index, TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.getBeat(index, beat);
}

bool TSharedBeatList::getNextBeat(int index, TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.getNextBeat(index, beat);
}

bool TSharedBeatList::getPreviousBeat(int index, TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.getPreviousBeat(index, beat);
}

bool TSharedBeatList::getFirstBeat(TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.getFirstBeat(beat);
}

bool TSharedBeatList::getLastBeat(TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.getLastBeat(beat);
}

int TSharedBeatList::addBeat(const TBeat& beat)
{
    const std::lock_guard lock(mutex);
    return list.addBeat(beat);
}

void TSharedBeatList::updateBeat(const TBeat& beat)
{
    const std::lock_guard lock(mutex);
    list.updateBeat(beat);
}

void TSharedBeatList::markDeleted(int index)
{
    const std::lock_guard lock(mutex);
    list.markDeleted(index);
}

void TSharedBeatList::markUndeleted(int index)
{
    const std::lock_guard lock(mutex);
    list.markUndeleted(index);
}

void TSharedBeatList::flush()
{
    const std::lock_guard lock(mutex);
    list.flush();
}
