#pragma once
// Where one lead carries no ECG: its electrode off or its cable broken, so
// that it reads flat at one level (zeros, or pinned at full scale) or only
// mains hum. Read on tiles of 0.1 s. A tile is still when no sample differs
// from the one 0.1 s before it by more than 0.05 mV (at least one sample
// step): 50 and 60 Hz and their harmonics repeat every 0.1 s and cancel,
// while any QRS, P or T wave of an attached lead moves it by more. A lead
// has failed over 3 s or more of still tiles whose levels (their means) lie
// within 0.05 mV of each other: an attached lead shows a heartbeat at least
// every 3 s short of a pause, and even in a pause its baseline wanders. The
// lead counts as failed from 1 s before such a stretch to 1 s after it: the
// step in or out reaches the waves of the beat it cuts (a P wave up to
// 0.3 s before its QRS, a T wave up to 0.6 s after) and the tiles on either
// side of it.
#include <map>
#include <vector>

class TSignal;

class TLeadFault {
public:
    TLeadFault(TSignal& signal, int channel);

    // True when the lead has failed anywhere within 1 s of the samples
    // from .. to.
    bool failedNear(int from, int to);

    // Tile length and lag of the mains test, in seconds.
    static constexpr double tileSeconds = 0.1;
    // Least length of a failed stretch, in tiles.
    static constexpr int leastTiles = 30;
    // Reach of a failed stretch beyond its ends, in seconds.
    static constexpr double reachSeconds = 1.0;

private:
    struct Tile {
        bool still = false;
        float level = 0.0f;
    };
    static constexpr int chunkTiles = 1024;

    const Tile& tile(int k);
    // Tiles k .. k + leastTiles - 1 are still at one level.
    bool failedFrom(int k);
    void fillChunk(int chunk, std::vector<Tile>& tiles);

    TSignal& signal;
    const int channel;
    const int tileLength;
    const double stillSteps;
    // Tiles read so far, a chunk at a time; chunks far behind the latest
    // are forgotten (read again if ever asked).
    std::map<int, std::vector<Tile>> chunks;
    // The chunk asked for last (never one forgotten since).
    int latestChunk = 0;
    const std::vector<Tile>* latest = nullptr;
};
