#pragma once
// One detected heartbeat, handed around by value, and the abstract ordered
// list of a study's beats with its searches by time.
#include <cstdint>

class TSignal;

// What a beat's global values measure; the order is the beat file's.
enum class TGlobalMeasure {
    RR,       // time from the previous beat, s
    MeanRR,   // running mean of the RR interval, s
    HeartRate // 60 / mean RR, beats per minute (0 without a mean RR)
};

// What a beat's per-lead values measure; the order is the beat file's.
enum class TChannelMeasure {
    Fiducial,      // the detection mark, s from the recording start
    PWave,         // the waves' times, s from the recording start
    QWave,
    RWave,
    SWave,
    TWave,
    QrsPolarity,   // +1, -1, 0 when not determined
    PPolarity,     // +1, -1, 0 without a P wave
    TPolarity,     // +1, -1, 0 without a T wave
    QrsEnergy,     // sum of squared samples
    MeanQrsEnergy, // running mean of QrsEnergy over the lead's earlier beats
    StLevel,       // sample steps from the isoelectric level
    StSlope,       // +1 rising, -1 falling, 0 horizontal
    QrsWidth,      // s
    QrsAmplitude,  // sample steps, not negative
    PR,            // s
    QT             // s
};

// The waves in the order the strip letters them: P, Q, R, S, T.
inline constexpr TChannelMeasure kWaveMeasures[] = {TChannelMeasure::PWave, TChannelMeasure::QWave,
                                                    TChannelMeasure::RWave, TChannelMeasure::SWave,
                                                    TChannelMeasure::TWave};

// What stands between a beat and the beat before it in place of an RR
// interval; kept in the beat's record.
enum TIntervalBreak : unsigned {
    NoBreak = 0,
    NoSignalBreak = 1,    // every lead flat: no heart was recorded there
    RemovedPauseBreak = 2 // the technician removed the pause it ended
};

class TBeat {
public:
    static constexpr int maxChannels = 4;
    static constexpr int globalKinds = 3;   // the TGlobalMeasure values
    static constexpr int channelKinds = 17; // the TChannelMeasure values

    explicit TBeat(int index = 0, TSignal* signal = nullptr);

    // The stored value, present or not; 0.0 for a value outside the measures.
    double getGlobalValue(TGlobalMeasure kind) const;
    void setGlobalValue(TGlobalMeasure kind, double value);

    // Per-channel values exist only for a channel of the beat's signal.
    bool holdsChannel(int channel) const;
    bool hasChannelValue(int channel, TChannelMeasure kind) const;
    double getChannelValue(int channel, TChannelMeasure kind) const;
    void setChannelValue(int channel, TChannelMeasure kind, double value);

    int index;
    TSignal* signal; // not owned; may be null
    double time;     // s from the recording start; lists are ordered by it
    double duration; // s; the beat spans [time, time + duration)
    double globalValues[globalKinds];
    bool globalPresent[globalKinds];
    double channelValues[maxChannels][channelKinds];
    bool channelPresent[maxChannels][channelKinds];
    int classId; // -1 deleted, 0 not classified, >= 1 a class
    bool valid;  // false for a deleted beat
    // Why no RR interval runs from the beat before this one to it (a
    // TIntervalBreak mask): none between the beats of the list on either
    // side of it, deleted or not, ever counts as a heart interval.
    unsigned breakBefore;

private:
    bool inRange(int channel, int kind) const;
};

class TBeatList {
public:
    virtual ~TBeatList() = default;

    virtual int getCount() = 0;
    virtual bool getBeat(int index, TBeat& beat) = 0;
    virtual bool getNextBeat(int index, TBeat& beat) = 0;
    virtual bool getPreviousBeat(int index, TBeat& beat) = 0;
    virtual bool getFirstBeat(TBeat& beat) = 0;
    virtual bool getLastBeat(TBeat& beat) = 0;
    virtual int addBeat(const TBeat& beat) = 0;
    virtual void updateBeat(const TBeat& beat) = 0;
    virtual void markDeleted(int index) = 0;
    virtual void markUndeleted(int index) = 0;
    // Writes the changes a list holds back, if it holds any.
    virtual void flush() {}
    // For a reader that keeps something of every beat: a mark of the
    // list's writes so far, and the lowest and highest beat written since
    // one (first > last when none was). False when the list cannot tell:
    // the reader then reads every beat again.
    virtual std::uint64_t writeMark() { return 0; }
    virtual bool writtenSince(std::uint64_t /*mark*/, int& /*first*/, int& /*last*/) { return false; }

    // Binary searches over the beats, which are kept in ascending `time`.
    // The beat whose span contains t.
    bool findBeatAt(double t, TBeat& beat);
    // The first beat strictly after t.
    bool findBeatAfter(double t, TBeat& beat);
    // The last beat strictly before t.
    bool findBeatBefore(double t, TBeat& beat);
    // Time of the last beat; 0.0 for an empty list.
    double getLastBeatTime();

    // The longest RR interval a list keeps to the millisecond: the beats
    // file's field holds no more, and a longer interval reads as this.
    static constexpr double longestKeptRR = 32767 * 0.001;
    // The RR interval of a beat read from the list: the one it holds, or,
    // when that reads at the limit, the one its times give after the valid
    // beat before it (by the rule detection measured it with).
    double wholeRR(const TBeat& beat);
    // The beat read from the list takes its whole RR interval in place of
    // the one it holds.
    void takeWholeRR(TBeat& beat);
};
