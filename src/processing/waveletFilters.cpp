#include "processing/waveletFilters.h"

#include "model/vector.h"

#include <initializer_list>

namespace {

Vector taps(std::initializer_list<double> values)
{
    return Vector(static_cast<int>(values.size()), values.begin());
}

Vector upsampled(const Vector& v, int times)
{
    Vector out = v;
    for (int t = 0; t < times; ++t)
        out = upsample(out);
    return out;
}

std::vector<double> toTaps(const Vector& v)
{
    return std::vector<double>(v.data, v.data + v.size);
}

} // namespace

WaveletFilters buildWaveletFilters()
{
    const Vector h = taps({0.125, 0.375, 0.375, 0.125});
    const Vector g = taps({-2.0, 2.0});
    // 0.054685, not 0.0546875: kept as the detector was tuned with it.
    const Vector k = taps({0.0078125, 0.054685, 0.171875, -0.171875, -0.054685, -0.0078125});

    const Vector w1 = g;
    const Vector w2 = convolve(h, upsampled(g, 1));
    const Vector w3 = convolve(h, convolve(upsampled(h, 1), upsampled(g, 2)));
    const Vector w4 =
        convolve(h, convolve(upsampled(h, 1), convolve(upsampled(h, 2), upsampled(g, 3))));
    const Vector h4 =
        convolve(h, convolve(upsampled(h, 1), convolve(upsampled(h, 2), upsampled(h, 3))));

    // Weights: approximation 0, scale 2^4 0.5, 2^3 1, 2^2 0.25, 2^1 0. The
    // zero-weight terms are still added: they fix the lengths of the sums.
    const Vector t4 = addCentered(convolve(scaleVector(0.5, w4), upsampled(k, 3)),
                                  convolve(scaleVector(0.0, h4), upsampled(h, 3)));
    const Vector t3 = addCentered(convolve(scaleVector(1.0, w3), upsampled(k, 2)),
                                  convolve(t4, upsampled(h, 2)));
    const Vector t2 = addCentered(convolve(scaleVector(0.25, w2), upsampled(k, 1)),
                                  convolve(t3, upsampled(h, 1)));
    const Vector t1 = addCentered(convolve(scaleVector(0.0, w1), k), convolve(t2, h));

    WaveletFilters f;
    f.details = {toTaps(w1), toTaps(w2), toTaps(w3), toTaps(w4)};
    f.combined = toTaps(t1);
    return f;
}
