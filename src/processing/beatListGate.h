#pragma once
// A beat list filled on one thread and shown on another. The filling thread
// holds the gate's lock while it touches the list (and the classification,
// which writes into it); the showing thread reads through a TGatedBeatList,
// which takes the lock for each call. Once the filling thread closes the
// gate for a long stretch of work, the reader sees an empty list instead of
// waiting.
#include "model/beat.h"

#include <atomic>
#include <mutex>

struct TBeatListGate {
    explicit TBeatListGate(TBeatList* list) : list(list) {}
    // Readers see nothing from now on; waits for a read under way.
    void close()
    {
        const std::lock_guard lock(mutex);
        open = false;
    }

    TBeatList* const list; // not owned
    std::mutex mutex;
    std::atomic<bool> open{true};
};

class TGatedBeatList : public TBeatList {
public:
    explicit TGatedBeatList(TBeatListGate& gate) : gate(gate) {}

    int getCount() override;
    bool getBeat(int index, TBeat& beat) override;
    bool getNextBeat(int index, TBeat& beat) override;
    bool getPreviousBeat(int index, TBeat& beat) override;
    bool getFirstBeat(TBeat& beat) override;
    bool getLastBeat(TBeat& beat) override;
    // Changes are the filling thread's: refused here.
    int addBeat(const TBeat& beat) override;
    void updateBeat(const TBeat&) override {}
    void markDeleted(int) override {}
    void markUndeleted(int) override {}

private:
    // f(list) under the lock while the gate is open; `closed` otherwise.
    template <class R, class F>
    R read(R closed, F f);

    TBeatListGate& gate;
};
