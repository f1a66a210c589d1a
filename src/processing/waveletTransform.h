#pragma once
// The detail scales and the combined band-pass signal of a wavelet transform.
class TSignal;

class TWaveletTransform {
public:
    virtual ~TWaveletTransform() = default;
    // Detail signal of scale 2^(index + 1), index 0..3; null for any other index.
    virtual TSignal* getScale(int index) = 0;
    virtual TSignal* getCombinedSignal() = 0;
};
