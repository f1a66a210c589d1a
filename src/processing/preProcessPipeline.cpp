/*
 * Builds and saves the pre-processing's corrected copy: per-channel gain filters feed one
 * generated signal, and a noise convolution over that feeds a second. rebuild picks the tap table
 * by sampling rate and replaces every filter and signal, releasing the signals before the filters
 * they read. save then copies either signal block by block into an output, optionally through a
 * gate. Before the first rebuild, save returns false and both accessors give null.
 */
#include "processing/preProcessPipeline.h"

#include "platform/errors.h"
#include "processing/processableRate.h"
#include "processing/signalGate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A symmetric table from its taps 0 .. centre; odd counts share the centre.
std::vector<double> symmetric(std::initializer_list<double> half, int count)
{
    // Each given tap k is written at k and count-1-k. Ten halves with count 20 fill 0..9 and
    // 19..10. Twenty-eight halves with count 55 fill 0..27 and 54..27, so tap 27 is the shared
    // centre.
    std::vector<double> taps(static_cast<size_t>(count));
    int k = 0;
    for (double v : half) {
        taps[static_cast<size_t>(k)] = v;
        taps[static_cast<size_t>(count - 1 - k)] = v;
        ++k;
    }
    return taps;
}

} // namespace

double preProcessGain(int position, bool invert, bool clear)
{
    // Clearing wins over position and inversion: the gain is 0 whatever else is set.
    if (clear)
        return 0.0;
    // Each position step scales by 1.15: position 2 gives 1.3225, and -2 gives about 0.756.
    const double gain = std::pow(1.15, position);
    return invert ? -gain : gain;
}

std::vector<double> lowpass100HzTaps()
{
    return symmetric({0.0145847586, -0.0152739403, 0.019417244, -0.0202243213, 0.015141037,
                      -0.0011106011, -0.0262074956, 0.0756959648, -0.1788796048, 0.6250977074},
                     20);
}

std::vector<double> notch50HzAt250HzTaps()
{
    return symmetric({0.0016039697, -0.0011919875, -0.0040526644, -0.0018781897, 0.0053408063,
                      0.007137142,  -0.0032178265, -0.0134735033, -0.00525462,   0.0154704246,
                      0.0184603546, -0.0078234712, -0.029906093,  -0.0107224236, 0.0303939995,
                      0.0340098819, -0.0138970519, -0.0498255469, -0.0168351932, 0.0462154664,
                      0.0492336538, -0.0195123662, -0.0664682987, -0.0213808148, 0.057030948,
                      0.0582121099, -0.0224319842, 0.9270231038},
                     55);
}

std::vector<double> notch60HzAt250HzTaps()
{
    return symmetric({0.002224227,   -0.0003991697, -0.0042773187, -0.0005490051, 0.0069263056,
                      0.0016009511,  -0.0110533748, -0.0044039936, 0.01531472,    0.0083216543,
                      -0.0201210399, -0.0142549195, 0.024276313,   0.0216296434,  -0.0276056749,
                      -0.030568963,  0.029127347,   0.0402071534,  -0.0286248602, -0.0500091107,
                      0.0256362712,  0.0588896726,  -0.0203760739, -0.06609137,   0.013084194,
                      0.0707183452,  -0.0045310356, 0.9276455807},
                     55);
}

std::vector<double> preProcessNoiseTaps(int samplingRate, bool notch50)
{
    if (samplingRate == 100)
        return lowpass100HzTaps();
    if (samplingRate == 250)
        return notch50 ? notch50HzAt250HzTaps() : notch60HzAt250HzTaps();
    // Imports refuse such a recording; one stored before says why in words.
    throw holter::HolterError(unprocessableRateMessage(samplingRate));
}

TPreProcessPipeline::TPreProcessPipeline(Source* source) : source(source) {}

TPreProcessPipeline::~TPreProcessPipeline() = default;

double TPreProcessPipeline::gain(int channel) const
{
    // at throws for a channel past maxChannels. A channel the source lacks, or any channel before
    // the first rebuild, has no filter and reports 0.
    const Amplify* f = amplifyFilters.at(static_cast<size_t>(channel)).get();
    return f ? f->getGain() : 0.0;
}

void TPreProcessPipeline::rebuild(const std::array<double, 3>& gains, bool notch50)
{
    // Chosen first: an unsupported rate leaves the pipeline as it was.
    std::vector<double> taps = preProcessNoiseTaps(source->samplingRate, notch50);

    // The signals read the filters: they go before the filters change.
    filteredSignal.reset();
    amplifiedSignal.reset();
    // Channels the source lacks get no filter, and channels from the fourth on pass at gain 1.
    for (int c = 0; c < TSignal::maxChannels; ++c)
        amplifyFilters[c].reset(c < source->channelCount
                                    ? new Amplify(c < 3 ? gains[static_cast<size_t>(c)] : 1.0)
                                    : nullptr);
    noiseFilter = std::make_unique<Convolution>(taps);

    std::array<const TFilter<signed char, signed char>*, TSignal::maxChannels> filters{};
    for (int c = 0; c < TSignal::maxChannels; ++c)
        filters[c] = amplifyFilters[c].get();
    amplifiedSignal = std::make_unique<Generated>(source, filters.data());
    // The filtered signal reads the amplified one, so the noise filter sees the gains already
    // applied.
    filteredSignal = std::make_unique<Generated>(amplifiedSignal.get(), noiseFilter.get());
    for (int c = 0; c < source->channelCount; ++c) {
        const char* name = source->channels[c]->getName();
        amplifiedSignal->channels[c]->setName(name);
        filteredSignal->channels[c]->setName(name);
    }
}

bool TPreProcessPipeline::save(bool filteredCopy, TSignal* output, const std::function<bool(int)>& step,
                               TSignalGate* gate)
{
    const int blocks = source->blockCount;
    const int n = source->blockSize;
    const int channels = source->channelCount;
    if (blocks <= 0 || !amplifiedSignal)
        return false;
    TSignal* copy = filteredCopy ? filteredSignal.get() : amplifiedSignal.get();
    std::optional<TGatedSignal> reader;
    if (gate) {
        // The gate must be over the signal chosen for copying; reads then go through the
        // TGatedSignal held in reader, which lives until save returns.
        HOLTER_CHECK(gate->signal == copy, "preProcessPipeline");
        copy = &reader.emplace(*gate);
    }

    std::vector<TSignal::BlockRef> refs(static_cast<size_t>(channels));
    std::vector<const void*> data(static_cast<size_t>(channels));
    // With 1000 samples in blocks of 256, the fourth block appends only 232.
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < channels; ++c) {
            refs[c] = copy->blockRef(c, b);
            data[c] = refs[c].data();
            // A block that cannot be read ends the save with false before any of that block is
            // appended.
            if (!data[c])
                return false;
        }
        // The last block only as far as the recording goes.
        output->appendChannels(data.data(), std::min(n, source->getSampleCount() - b * n));
        // Releasing the references after each block keeps at most one block per channel held.
        for (auto& ref : refs)
            ref.reset();
        // The percent is an integer: 3 blocks report 33, 66 and 100. A false return stops the save
        // with false.
        if (!step((b + 1) * 100 / blocks))
            return false;
    }
    return output->getSampleCount() >= source->getSampleCount();
}
