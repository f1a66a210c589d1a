#pragma once
// The corrected copy of a recording that the pre-processing dialog previews
// and saves: a gain stage per channel (invert, clear, amplitude) and a mains
// noise filter chosen by the sampling rate. The filters and the two generated
// signals are owned; the source is not.
#include "model/rawFileSignal.h"
#include "processing/amplifyFilter.h"
#include "processing/convolutionFilter.h"
#include "processing/generatedSignal.h"

#include <array>
#include <functional>
#include <string>
#include <memory>
#include <vector>

// Gain of one channel: 0 when cleared, else 1.15^position (-10..10), negated
// when inverted.
double preProcessGain(int position, bool invert, bool clear);

// The noise filter tables, full tap lists.
std::vector<double> lowpass100HzTaps();      // 20 taps, for 100 Hz recordings
std::vector<double> notch50HzAt250HzTaps();  // 55 taps
std::vector<double> notch60HzAt250HzTaps();  // 55 taps

// The table for a sampling rate: 100 Hz takes the low-pass whatever the
// choice; 250 Hz the 50 Hz notch when notch50, else the 60 Hz one. Any other
// rate throws HolterError with unprocessableRateMessage.
std::vector<double> preProcessNoiseTaps(int samplingRate, bool notch50);

struct TSignalGate;

class TPreProcessPipeline {
public:
    using Source = TRawFileSignal<signed char>;
    using Amplify = TAmplifyFilter<signed char, signed char>;
    using Convolution = TConvolutionFilter<signed char, signed char>;
    using Generated = TGeneratedSignal<signed char, signed char>;

    explicit TPreProcessPipeline(Source* source);
    ~TPreProcessPipeline();
    TPreProcessPipeline(const TPreProcessPipeline&) = delete;
    TPreProcessPipeline& operator=(const TPreProcessPipeline&) = delete;

    // Rebuilds filters and signals for the three channel gains (a fourth
    // channel passes with gain 1). Throws for an unsupported rate before
    // anything is replaced.
    void rebuild(const std::array<double, 3>& gains, bool notch50);

    TSignal* amplified() const { return amplifiedSignal.get(); }
    TSignal* filtered() const { return filteredSignal.get(); }
    const Convolution* noise() const { return noiseFilter.get(); }
    double gain(int channel) const;

    // Blocks of the source, the blocks the save writes (the last one maybe
    // partial).
    int blocks() const { return source->blockCount; }

    // Writes the amplified or filtered signal into output block by block,
    // the last block as far as the source goes (the noise filter reads zeros
    // past the end). step(percent) runs after every block and returns false
    // to stop. True only when the output then holds every sample of the
    // source; nothing is written for an empty source. Write errors pass to
    // the caller, and so does a recording that can no longer be read whole.
    // With a gate over the signal saved, the copy is read through it, so
    // that another thread may show that signal meanwhile.
    bool save(bool filteredCopy, TSignal* output, const std::function<bool(int)>& step,
              TSignalGate* gate = nullptr);

private:
    Source* source;
    std::array<std::unique_ptr<Amplify>, TSignal::maxChannels> amplifyFilters;
    std::unique_ptr<Convolution> noiseFilter;
    // Declared after what they read: the filtered signal goes first.
    std::unique_ptr<Generated> amplifiedSignal;
    std::unique_ptr<Generated> filteredSignal;
};
