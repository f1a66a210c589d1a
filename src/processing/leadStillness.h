#pragma once
// What one lead's raw samples say of where it may carry no ECG, read once and
// in order: its runs of one value (a stretch with no signal is such a run on
// every lead at once, see TNoSignalStretches) and its still stretches (where
// it may have failed alone, see TLeadFault). Both are rare on a recorded ECG:
// a run is left at its first differing sample and a tile at its first moving
// one, and nothing else is kept. Where the leads are detected side by side it
// runs on the lead's own thread.
//
// The still rule reads tiles of 0.1 s, from sample 0. A tile is still when no
// sample differs from the one 0.1 s before it by more than 0.05 mV (at least
// one sample step): 50 and 60 Hz and their harmonics repeat every 0.1 s and
// cancel, while any QRS, P or T wave of an attached lead moves it by more. A
// still tile shows that the tile before it holds the same samples, so a still
// stretch starts at that tile: a fault is found from its first tile that holds
// nothing else. A stretch is still where `leastTiles` tiles in a row, that
// first one and the still tiles after it, lie within 0.05 mV of each other
// (their means): 0.9 s, so that a fault of 1 s or more is found wherever it
// falls on the tiles, as a dropout on every lead is (TNoSignalStretches). An
// attached lead is still that long only where it shows no QRS, in a pause as
// well: a still stretch alone fails no lead (TLeadFault).
#include <cstdint>
#include <vector>

class TLeadStillness {
public:
    // Samples [first, end); first < 0: none. A still stretch `hums` where
    // its samples move within a tile (mains hum), rather than hold a level;
    // a run of one value is `railed` at either end of the sample range.
    struct Stretch {
        std::int64_t first = -1;
        std::int64_t end = -1;
        bool hums = false;
        bool railed = false;
    };

    // What one call of `read` found.
    struct Part {
        // Runs of one value of at least `leastRun` samples, ended.
        std::vector<Stretch> runs;
        // Still stretches, ended.
        std::vector<Stretch> still;
        // Samples read so far; the run of one value under way starts at
        // `runStart` (at a rail: `runRailed`); the still stretch under way,
        // as far as it is known.
        std::int64_t end = 0;
        std::int64_t runStart = 0;
        bool runRailed = false;
        Stretch stillOpen;
    };

    static constexpr double tileSeconds = 0.1;
    // Largest step of a still tile, in mV.
    static constexpr double stillMv = 0.05;
    static constexpr int leastTiles = 9;

    // `leastRun`: the shortest run of one value worth telling, in samples;
    // `lsb`: mV a sample step. Reading starts at sample `first` (>= 0).
    TLeadStillness(int samplingRate, double lsb, int leastRun, std::int64_t first);

    // Takes the lead's next `count` samples (from `end()` on) and adds what
    // they ended to `part`, whose `end`, `runStart` and `stillOpen` it sets.
    void read(const signed char* samples, int count, Part& part);
    std::int64_t end() const { return next; }

    // `later` (read after `part`) added to `part`.
    static void join(Part& part, Part&& later);

    // Whether a sample value is a rail: the recorder's no-signal value
    // (-128, drawn as a gap) or the other end of the range (+127). No
    // baseline rests there: an amplifier is set to keep the ECG well inside.
    static bool atRail(int value) { return value == -128 || value == 127; }

    // Samples a tile holds at `samplingRate`.
    static int tileLength(int samplingRate);
    // Largest step of a still tile in sample steps at `lsb` mV a step.
    static double stillSteps(double lsb);

private:
    // Runs of one value among the samples taken, the one under way carried
    // over from the last call.
    void readRuns(const signed char* x, int count, Part& part);
    // Every whole tile among the samples taken.
    void readTiles(const signed char* x, int count, Part& part);
    // Tile `tileIndex` (`samples`, the tile before it in previousTile):
    // judged, and the still stretch under way moved on.
    void endTile(const signed char* samples, Part& part);
    // The level of a tile, and whether its samples move, into the ring.
    void keepLevel(std::int64_t index, const signed char* samples);

    const int tile;
    const double steps;    // largest step of a still tile, in sample steps
    const int wholeSteps;  // the same for whole samples
    const int leastRun;
    std::int64_t next;

    // The run of one value under way.
    int runValue = 0;
    std::int64_t runStart;

    // The tile being filled, when a call ends within it, and the one before.
    std::vector<signed char> currentTile;
    std::vector<signed char> previousTile;
    int filled = 0;
    std::int64_t tileIndex = 0; // of the tile being filled
    bool havePrevious = false;
    // Levels of the last leastTiles tiles (a ring by tile index), whether
    // their samples moved, which tile each holds, and the still tiles in a
    // row ending at the last one. Only a still tile and the tile before it
    // are measured.
    std::vector<float> levels;
    std::vector<char> moved;
    std::vector<std::int64_t> measured;
    int stillInRow = 0;
    // Tiles of the still stretch under way, [first, end); first < 0: none.
    std::int64_t stillFirst = -1;
    std::int64_t stillEnd = -1;
    bool stillHums = false;
};
