#pragma once
// A wavelet transform whose one scale takes the blocks another thread has
// already computed of the same samples, and computes only those it was not
// handed; the other scales and the combined signal are the computed
// transform's. The merge of the lead threads clusters on it, so that a scale
// block is filtered once, on its lead's thread.
#include "processing/derivedSignal.h"
#include "processing/waveletTransform.h"

#include <map>
#include <memory>
#include <utility>

class THandedScaleTransform : public TWaveletTransform {
public:
    using Block = std::shared_ptr<const double[]>;

    // `computed` is not owned and must outlive this transform.
    THandedScaleTransform(TWaveletTransform& computed, int scaleIndex);
    ~THandedScaleTransform() override;
    THandedScaleTransform(const THandedScaleTransform&) = delete;
    THandedScaleTransform& operator=(const THandedScaleTransform&) = delete;

    TSignal* getScale(int index) override;
    TSignal* getCombinedSignal() override;

    // The scale's block of a channel as the computed transform would give it
    // (blockSize values); null is ignored. Blocks well behind the newest
    // handed are dropped unread.
    void hand(int channel, int block, Block data);

private:
    class Scale;

    TWaveletTransform& computed;
    const int scaleIndex;
    std::unique_ptr<Scale> scale;
};
