#pragma once
// Where the samples of a recording come from: a recorder or a sample file.
// A source is built and queried on the user-interface thread, then opened,
// read and closed by the acquisition worker only, and deleted by its creator
// once the acquisition dialog has returned.
#include <cstdint>

// A recording's signal format as a recorder hands it out.
struct SignalFormat {
    int32_t channelCount = 0;
    int32_t samplingRate = 0;
    int32_t bytesPerSample = 0;
    int32_t bitsPerSample = 0;
    double minValue = 0.0; // mV
    double maxValue = 0.0; // mV
};

// A recorder's download ends at this many days of samples when the recorder
// does not end it first: the longest recording the workstation processes.
// One day would cut the second day of a 48-hour recording and count the
// download complete.
inline constexpr int kRecorderDays = 2;

// A recorder's download progress, percent: over its first day, then over
// both, so that the gauge is full only at the end of either.
int recorderProgress(int64_t delivered, int64_t bytesPerDay);

class TSource {
public:
    virtual ~TSource() = default;

    // Resets the counters, fixes the expected byte count, starts the device.
    virtual void open() = 0;
    // True while more data is to come.
    virtual bool isActive() = 0;
    // Percent 0..100 of the transfer done, truncated.
    virtual int getProgress() = 0;
    // Up to n bytes (n >= 528) of interleaved 8-bit samples, channel after
    // channel; the count delivered (0 allowed), or negative on a transfer error.
    virtual int read(void* buffer, int n) = 0;
    virtual void close() = 0;

    virtual int getChannelCount() = 0;
    virtual int getSamplingRate() = 0;
    virtual int getBytesPerSample() = 0;
    virtual int getBitsPerSample() = 0;
    virtual double getMinValue() = 0;
    virtual double getMaxValue() = 0;

    // A recorder property by key; "" for a key the source does not hold. The
    // text stays valid while the source exists.
    virtual const char* getProperty(const char* key);

    // Called from the user-interface thread while the worker may be inside
    // read: makes a blocked read return soon. A source that never blocks
    // needs nothing here.
    virtual void abort() {}
};
