#pragma once
// One detected heartbeat, handed around by value, and the abstract ordered
// list of a study's beats with its searches by time.
class TSignal;

class TBeat {
public:
    static constexpr int maxChannels = 4;
    static constexpr int globalKinds = 3;   // 0 RR, 1 mean RR (s), 2 heart rate (bpm)
    static constexpr int channelKinds = 17; // 0 fiducial .. 16 QT, see the beat file

    explicit TBeat(int index = 0, TSignal* signal = nullptr);

    // The stored value of kind 0..2, present or not; 0.0 for other kinds.
    double getGlobalValue(int kind) const;
    void setGlobalValue(int kind, double value);

    // Per-channel values exist only for a channel of the beat's signal.
    bool hasChannelValue(int channel, int kind) const;
    double getChannelValue(int channel, int kind) const;
    void setChannelValue(int channel, int kind, double value);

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

    // Binary searches over the beats, which are kept in ascending `time`.
    // The beat whose span contains t.
    bool findBeatAt(double t, TBeat& beat);
    // The first beat strictly after t.
    bool findBeatAfter(double t, TBeat& beat);
    // The last beat strictly before t.
    bool findBeatBefore(double t, TBeat& beat);
    // Time of the last beat; 0.0 for an empty list.
    double getLastBeatTime();
};
