#pragma once
// The display filter chain of a 250 Hz study signal: an optional noise stage
// (50 or 60 Hz notch, or 35 Hz low-pass) followed by an optional
// baseline-wander stage, each a generated signal computed on demand. Users
// show `output`. Each odd-length stage delays the signal by one sample.
//
// The stages are chosen by the configuration keys "filter/noise" ("no",
// "notch50hz", "notch60hz", "lowpass35hz") and "filter/baseline" ("yes",
// "no"), read by whoever holds the configuration and compared exactly.
#include "processing/convolutionFilter.h"
#include "processing/generatedSignal.h"

#include <memory>
#include <string>

class THolterDatabase;

struct TECGFilterSettings {
    static constexpr const char* noiseKey = "filter/noise";
    static constexpr const char* baselineKey = "filter/baseline";

    // The two keys as the database answers them (its defaults when unset).
    static TECGFilterSettings fromConfig(THolterDatabase& database);

    std::string noise = "notch50hz"; // the keys' defaults
    std::string baseline = "yes";
};

class TECGFilter {
public:
    // The source is not owned and must outlive the chain.
    TECGFilter(TSignal* source, const TECGFilterSettings& settings);
    ~TECGFilter();
    TECGFilter(const TECGFilter&) = delete;
    TECGFilter& operator=(const TECGFilter&) = delete;

    // Replaces the stages with those the settings choose; `output` changes.
    void buildPipeline(const TECGFilterSettings& settings);

    TSignal* const source;
    TSignal* output = nullptr; // the last stage, or source when there is none

    const TConvolutionFilter<signed char, signed char>* getNoiseFilter() const
    {
        return noiseFilter.get();
    }
    const TConvolutionFilter<signed char, signed char>* getBaselineFilter() const
    {
        return baselineFilter.get();
    }
    TSignal* getNoiseSignal() const { return noiseSignal.get(); }
    TSignal* getBaselineSignal() const { return baselineSignal.get(); }

private:
    using Filter = TConvolutionFilter<signed char, signed char>;
    using Stage = TGeneratedSignal<signed char, signed char>;

    void clear() noexcept;
    std::unique_ptr<Stage> makeStage(TSignal* input, const Filter* filter) const;

    std::unique_ptr<Filter> baselineFilter;
    std::unique_ptr<Filter> noiseFilter;
    std::unique_ptr<Stage> baselineSignal;
    std::unique_ptr<Stage> noiseSignal;
};
