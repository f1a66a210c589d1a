/*
 * Replaces one scale of a wavelet transform with a signal that serves blocks handed in from
 * outside, else copies the transform's own scale. A handed block goes to the block cache once and
 * stays alive in lent until the cache frees it; each handing drops waiting blocks more than
 * kKeptBehind behind. Other scales and the combined signal stay the wrapped transform's.
 */
#include "processing/handedScale.h"

namespace {

// Handed blocks kept behind the newest: the merge reads around the beats of
// the last blocks only; anything older is computed again if ever read.
constexpr int kKeptBehind = 4;

} // namespace

class THandedScaleTransform::Scale : public TDerivedSignal<double> {
public:
    explicit Scale(TSignal* source) : TDerivedSignal<double>(source)
    {
        channelCount = source->channelCount;
        for (int c = 0; c < channelCount; ++c)
            channels[c] = std::make_unique<TChannel>(c, this);
        samplingRate = source->samplingRate;
        resolutionBits = source->resolutionBits;
        setRange(source->minValue, source->maxValue);
        blockSize = source->blockSize;
        takeSourceLength();
        attach();
    }

    // Runs while handed and lent still exist and while virtual calls still reach this class's
    // freeBlock.
    ~Scale() override { freeBlockTable(); }

    void hand(int channel, int block, Block data)
    {
        if (!data)
            return;
        // Example: handing block 10 drops any channel's blocks below 6. A (channel, block) already
        // waiting keeps its first data; emplace leaves it and the new one is discarded.
        std::erase_if(handed, [block](const auto& entry) { return entry.first.second < block - kKeptBehind; });
        handed.emplace(std::make_pair(channel, block), std::move(data));
    }

    void* loadBlock(int channel, int block) override
    {
        const auto it = handed.find({channel, block});
        // A block that reads past the source's samples is computed here, so
        // that it follows the source's growth as any other.
        if (it == handed.end() || std::int64_t{block + 2} * blockSize > source->getSampleCount())
            return TDerivedSignal<double>::loadBlock(channel, block);
        Block data = std::move(it->second);
        handed.erase(it);
        void* lent = const_cast<double*>(data.get());
        // The block leaves handed, so a later load of it is computed; lent keeps it alive under
        // the pointer the cache will free.
        this->lent.emplace(lent, std::move(data));
        return lent;
    }

    void freeBlock(void* data) override
    {
        // Pointers not found in lent came from the base loader.
        if (lent.erase(data) == 0)
            TDerivedSignal<double>::freeBlock(data);
    }

protected:
    bool computeBlock(int channel, int block, double* out) override
    {
        const BlockRef ref = source->blockRef(channel, block);
        const double* in = ref.as<double>();
        for (int i = 0; i < blockSize; ++i)
            out[i] = in ? in[i] : 0.0;
        // True, as in generated signals, when the block reads past the source's samples: blocks of
        // 256 and 700 samples give 768 > 700 for block 1, true, and 512 for block 0, false.
        return std::int64_t{block + 2} * blockSize > source->getSampleCount();
    }

    void takeSourceLength() override
    {
        sampleCount = source->getSampleCount();
        blockCount = source->blockCount;
    }

private:
    std::map<std::pair<int, int>, Block> handed; // (channel, block)
    std::map<void*, Block> lent;                 // held by the block cache
};

THandedScaleTransform::THandedScaleTransform(TWaveletTransform& computed, int scaleIndex)
    : computed(computed), scaleIndex(scaleIndex), scale(std::make_unique<Scale>(computed.getScale(scaleIndex)))
{
}

THandedScaleTransform::~THandedScaleTransform() = default;

TSignal* THandedScaleTransform::getScale(int index)
{
    return index == scaleIndex ? scale.get() : computed.getScale(index);
}

TSignal* THandedScaleTransform::getCombinedSignal()
{
    return computed.getCombinedSignal();
}

void THandedScaleTransform::hand(int channel, int block, Block data)
{
    scale->hand(channel, block, std::move(data));
}
