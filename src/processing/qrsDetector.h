#pragma once
// Block-driven multi-lead heartbeat detector: a concrete detector finds the
// marks of each lead in one block, this base queues them per lead, merges the
// marks that several leads found for one heartbeat, measures the merged mark
// and appends the beat to the beat list.
#include "model/runningRR.h"
#include "processing/leadFault.h"
#include "processing/noSignalStretches.h"

#include <cstdint>
#include <deque>
#include <vector>

class TSignal;
class TBeat;
class TBeatList;
class TQRSDetector;

class IQRSDetectorObserver {
public:
    // Called once per beat, after it was appended to the detector's beat
    // list; the beat is valid only during the call.
    virtual void qrsDetected(TQRSDetector* detector, TBeat& beat) = 0;

protected:
    ~IQRSDetectorObserver() = default;
};

class TQRSDetector {
public:
    // A point that was not found.
    static constexpr std::int32_t absent = -999999999;
    static bool isPresent(std::int32_t point) { return point > absent; }

    static constexpr int maxLeads = 4;

    // One detection mark of one lead: sample indices and polarities.
    struct BeatData {
        std::int32_t sample = absent;
        std::int32_t pPeak = absent;
        std::int32_t qPeak = absent;
        std::int32_t rPeak = absent;
        std::int32_t sPeak = absent;
        std::int32_t tPeak = absent;
        std::int32_t isoelectric = absent;
        std::int32_t stPoint = absent;
        std::int32_t qrsOnset = absent;
        std::int32_t qrsEnd = absent;
        std::int32_t pOnset = absent;
        std::int32_t pEnd = absent;
        std::int32_t tOnset = absent;
        std::int32_t tEnd = absent;
        std::int16_t pPolarity = 0;
        std::int16_t qrsPolarity = 0;
        std::int16_t tPolarity = 0;
        // The QRS energy of the lead's mark when measured where it was
        // found (measureQrsEnergies); negative: measured at the merge.
        double qrsEnergy = -1.0;
        // Both slopes of the lead's T wave stand clear of the lead's noise
        // (see the delineator): a lead whose T wave does not leaves its T
        // end to the leads whose T waves do.
        bool tSignificant = false;

        // The 13 characteristic points in field order (not `sample`).
        static constexpr int pointCount = 13;
        static std::int32_t BeatData::* const pointFields[pointCount];
    };

    // Ring of values whose `add` answers the mean of the positive values held
    // before the new one was stored.
    class TAverager {
    public:
        explicit TAverager(int size);
        double add(double value);
        void reset();

        std::vector<double> values;
        double average = 0.0;
        int size;
        int position = 0;
    };

    TQRSDetector();
    virtual ~TQRSDetector();
    TQRSDetector(const TQRSDetector&) = delete;
    TQRSDetector& operator=(const TQRSDetector&) = delete;

    // Writes the marks of `lead` in block `block` into `out` (room for one
    // block of marks), positions relative to the block's first sample, in
    // increasing order of `sample`; returns their number.
    virtual int detectBlock(int lead, int block, BeatData* out) = 0;
    // The auxiliary signal used to weight the leads and measure QRS energy.
    virtual TSignal* getCombinedSignal() = 0;
    // count samples of the combined signal from start, as its getSamples
    // gives them; a detector may compute them without whole blocks.
    virtual void readCombined(int channel, int start, int count, double* out);

    virtual void start(TSignal* signal, double startTime, double endTime, int lead);
    virtual void finish();

    // Sets qrsEnergy of count marks of `channel` that detectBlock wrote for
    // `block`, so that the merge need not read the combined signal.
    void measureQrsEnergies(int channel, int block, BeatData* marks, int count);

    void processNextBlock();
    // processNextBlock with the detection done elsewhere: marks[i] holds
    // what detectBlock wrote for lead i of the current block, for every lead
    // of the signal; stillness[i], when given, what lead i's TLeadStillness
    // read (from the block before the first, up to the end of the block
    // after this one), else the detector reads it itself. Either always or
    // never given in one run.
    //
    // A block's marks are merged one block late: whether a lead has failed
    // near a mark depends on the other leads' marks after it.
    void processBlockMarks(const std::vector<BeatData>* marks, const TLeadStillness::Part* stillness = nullptr);
    double getCurrentTime() const;

    void addObserver(IQRSDetectorObserver* observer);
    void removeObserver(IQRSDetectorObserver* observer);

    TBeatList* beatList = nullptr;

protected:
    void mergeLeads(bool flush);
    void refineFiducials(BeatData merged[4], bool takesPart[4]);

    TSignal* signal = nullptr;
    int currentBlock = 0;
    int beatCount = 0;
    double startTime = 0.0;
    double endTime = 0.0;
    int lead = -1;
    std::deque<BeatData> queues[maxLeads];
    // The intervals of the last beats, for the mean RR and heart rate.
    TRunningRR recentRR;
    // Where every lead held one level: no interval runs across such a stretch.
    TNoSignalStretches noSignal;
    // Where a lead has failed while another showed the heart.
    TLeadFault faults;
    TAverager energyAveragers[maxLeads] = {TAverager(10), TAverager(10), TAverager(10), TAverager(10)};
    std::vector<IQRSDetectorObserver*> observers;

private:
    // Each lead's stillness read as far as `to` (no further than the
    // recording), by the detector's own readers.
    void readStillness(std::int64_t to);
    void takeStillness(const TLeadStillness::Part* parts);
    // The held block's marks into the queues, less those of a lead that has
    // failed near them.
    void queueHeld();
    bool noiseTestPasses(const BeatData merged[4], double t, const bool (&failed)[maxLeads]);
    // False for a mark too few leads delineated, unless the weights of the
    // delineating leads carry it.
    bool enoughLeadsDelineated(const BeatData merged[4], double t);
    // QRS energy of one lead's mark on the combined signal; 0 without a span.
    double qrsEnergy(int channel, const BeatData& m);
    // Adds the beat to the list and tells the observers.
    void appendBeat(TBeat& beat);

    // Where the stillness is read from (the block before the first).
    std::int64_t stillnessStart = 0;
    // The detector's own readers of each lead's stillness.
    std::vector<TLeadStillness> stillness;
    // The last block's marks, absolute, not yet queued; and this block's,
    // made absolute (kept to keep their room).
    std::vector<BeatData> held[maxLeads];
    std::vector<BeatData> incoming[maxLeads];
};
