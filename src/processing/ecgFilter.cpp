#include "processing/ecgFilter.h"

#include "model/holterDatabase.h"
#include "processing/filterTables.h"

TECGFilterSettings TECGFilterSettings::fromConfig(THolterDatabase& database)
{
    TECGFilterSettings settings;
    settings.noise = database.getConfig(noiseKey);
    settings.baseline = database.getConfig(baselineKey);
    return settings;
}

TECGFilter::TECGFilter(TSignal* source, const TECGFilterSettings& settings) : source(source)
{
    buildPipeline(settings);
}

TECGFilter::~TECGFilter()
{
    clear();
}

void TECGFilter::clear() noexcept
{
    // Dependants first: the baseline stage observes the noise stage, and each
    // stage uses its filter.
    output = source;
    baselineSignal.reset();
    noiseSignal.reset();
    noiseFilter.reset();
    baselineFilter.reset();
}

std::unique_ptr<TECGFilter::Stage> TECGFilter::makeStage(TSignal* input,
                                                        const Filter* filter) const
{
    auto stage = std::make_unique<Stage>(input, filter);
    stage->setResolution(source->resolutionBits);
    stage->setRange(source->minValue, source->maxValue);
    for (int c = 0; c < source->channelCount; ++c)
        stage->channels[c]->setName(source->channels[c]->getName());
    return stage;
}

void TECGFilter::buildPipeline(const TECGFilterSettings& settings)
{
    clear();
    if (!source || source->samplingRate != 250)
        return;

    std::vector<double> noiseTaps;
    if (settings.noise == "notch50hz")
        noiseTaps = notch50HzTaps();
    else if (settings.noise == "notch60hz")
        noiseTaps = notch60HzTaps();
    else if (settings.noise == "lowpass35hz")
        noiseTaps = lowpass35HzTaps();
    if (!noiseTaps.empty()) {
        noiseFilter = std::make_unique<Filter>(noiseTaps);
        noiseSignal = makeStage(source, noiseFilter.get());
        output = noiseSignal.get();
    }

    if (settings.baseline == "yes") {
        baselineFilter = std::make_unique<Filter>(baselineTaps());
        baselineSignal = makeStage(output, baselineFilter.get());
        output = baselineSignal.get();
    }
}
