#pragma once
// A beat list two threads of the processing run touch at once: the merge
// appends the beats while the clustering writes their classes into them.
// Every call holds the lock (the gate's, when the list is shown as well), so
// each thread finds the list whole and neither holds it for longer than a
// call.
#include "model/beat.h"

#include <mutex>

class TSharedBeatList : public TBeatList {
public:
    // Neither is owned.
    TSharedBeatList(TBeatList& list, std::mutex& mutex) : list(list), mutex(mutex) {}

    int getCount() override;
    bool getBeat(int index, TBeat& beat) override;
    bool getNextBeat(int index, TBeat& beat) override;
    bool getPreviousBeat(int index, TBeat& beat) override;
    bool getFirstBeat(TBeat& beat) override;
    bool getLastBeat(TBeat& beat) override;
    int addBeat(const TBeat& beat) override;
    void updateBeat(const TBeat& beat) override;
    void markDeleted(int index) override;
    void markUndeleted(int index) override;
    void flush() override;

private:
    TBeatList& list;
    std::mutex& mutex;
};
