#pragma once
// Synthetic ECG for tests: every beat is a sum of Gaussian P, Q, R, S and T
// waves whose centres and widths are known, so the fiducial points a
// detector should find are known too. Amplitudes are in raw 8-bit sample
// steps. Deterministic: the noise comes from a seeded std::mt19937, whose
// sequence the standard fixes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace synth {

enum class Shape {
    Normal,    // P, small q, tall R, s, upright T
    InvertedT, // normal QRS, inverted T
    Wide,      // ventricular: no P, broad R and S, inverted T
    QS,        // one negative deflection, no R
    RS,        // small r, deep S
    NoP,       // normal QRS and T without a P wave
    DeepS,     // small r, deep S and a broad T rising from it, as in a chest lead
    Spike,     // an artefact a detector may take for a beat: a narrow up-down swing, no P or T
};

struct Wave {
    double offset; // centre, seconds from the R time
    double amplitude;
    double sigma;  // seconds
};

struct Beat {
    double rTime; // seconds
    Shape shape = Shape::Normal;
    // When not empty, the beat's waves in place of the shape's; the shape
    // still gives the QRS polarity.
    std::vector<Wave> custom = {};
    // When it holds a lead's entry and that entry is not empty, the lead's
    // own waves in place of the beat's (a T wave low on one lead only).
    std::vector<std::vector<Wave>> leadWaves = {};
};

// The fiducial points of one beat in samples (absent: -1).
struct Truth {
    int r = -1;
    int pOnset = -1, pPeak = -1, pEnd = -1;
    int qrsOnset = -1, qrsEnd = -1;
    int tOnset = -1, tPeak = -1, tEnd = -1;
    int pPolarity = 0, qrsPolarity = 0, tPolarity = 0;
};

struct Segment {
    int lead;      // -1: every lead
    double start;  // seconds
    double length; // seconds
    double level = 0.0; // what a flat stretch reads, in sample steps
};

struct Options {
    int rate = 250;
    int leads = 2;
    double seconds = 60.0;
    // Per-lead factor on every wave (negative: an inverted lead).
    double leadGain[4] = {1.0, 0.8, 1.2, 0.7};
    double wanderSteps = 0.0; // baseline wander amplitude
    double wanderHz = 0.3;
    double humSteps = 0.0;    // mains hum amplitude
    double humHz = 50.0;
    double noiseSteps = 0.0;  // white noise standard deviation
    std::vector<Segment> bursts; // strong noise (standard deviation burstSteps)
    double burstSteps = 15.0;
    std::vector<Segment> flats;  // lead off: the lead reads its level (0 unless told)
    std::uint32_t seed = 1;
    // Per-lead ST shift in sample steps: the segment from the J point to the
    // T wave lies this far off the baseline (see stShiftAt).
    double stShift[4] = {0.0, 0.0, 0.0, 0.0};
};

// Share of the ST shift at `seconds` from the R time: rising within the S
// wave (30 to 50 ms), whole to 200 ms, back to the baseline by 340 ms.
inline double stShiftAt(double seconds)
{
    auto ramp = [](double x) { return x <= 0.0 ? 0.0 : (x >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * x)); };
    return ramp((seconds - 0.03) / 0.02) * (1.0 - ramp((seconds - 0.2) / 0.14));
}

inline std::vector<Wave> waves(Shape shape)
{
    switch (shape) {
    case Shape::Normal:
        return {{-0.17, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {0.28, 16, 0.04}};
    case Shape::InvertedT:
        return {{-0.17, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {0.28, -16, 0.04}};
    case Shape::Wide:
        return {{0.0, 55, 0.022}, {0.07, -28, 0.022}, {0.33, -20, 0.05}};
    case Shape::QS:
        return {{-0.17, 9, 0.018}, {0.0, -55, 0.012}, {0.28, 14, 0.04}};
    case Shape::RS:
        return {{-0.17, 9, 0.018}, {-0.025, 14, 0.007}, {0.008, -50, 0.01}, {0.28, 14, 0.04}};
    case Shape::NoP:
        return {{-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {0.28, 16, 0.04}};
    case Shape::DeepS:
        return {{-0.17, 9, 0.018}, {-0.025, 14, 0.007}, {0.008, -50, 0.01}, {0.28, 14, 0.06}};
    case Shape::Spike:
        return {{0.0, 50, 0.006}, {0.014, -35, 0.006}};
    }
    return {};
}

inline std::vector<Wave> waves(const Beat& beat)
{
    return beat.custom.empty() ? waves(beat.shape) : beat.custom;
}

inline std::vector<Wave> waves(const Beat& beat, int lead)
{
    const auto k = static_cast<size_t>(lead);
    return k < beat.leadWaves.size() && !beat.leadWaves[k].empty() ? beat.leadWaves[k] : waves(beat);
}

// Regular beats every rr seconds from `first` while before `end`.
inline std::vector<Beat> regular(double first, double rr, double end, Shape shape = Shape::Normal)
{
    std::vector<Beat> beats;
    for (double t = first; t < end; t += rr)
        beats.push_back({t, shape});
    return beats;
}

// Beats at the running sum of the given RR intervals, starting at `first`.
inline std::vector<Beat> fromRR(double first, const std::vector<double>& rr, Shape shape = Shape::Normal)
{
    std::vector<Beat> beats{{first, shape}};
    for (double d : rr)
        beats.push_back({beats.back().rTime + d, shape});
    return beats;
}

// Where a delineator should put each point of a beat: peaks at wave centres,
// onsets and ends about 2.5 sigma from the outer waves of the complex.
inline Truth truth(const Beat& beat, int rate)
{
    auto s = [rate](double seconds) { return static_cast<int>(std::lround(seconds * rate)); };
    Truth t;
    t.r = s(beat.rTime);
    std::vector<Wave> w = waves(beat);
    // P: the first wave at least 0.1 s before R; T: the wave 0.2 s or more after it.
    double qrsFirst = 1e9, qrsLast = -1e9;
    for (const Wave& x : w) {
        if (x.offset <= -0.1) {
            t.pPeak = s(beat.rTime + x.offset);
            t.pOnset = s(beat.rTime + x.offset - 2.5 * x.sigma);
            t.pEnd = s(beat.rTime + x.offset + 2.5 * x.sigma);
            t.pPolarity = x.amplitude > 0 ? 1 : -1;
        } else if (x.offset >= 0.2) {
            t.tPeak = s(beat.rTime + x.offset);
            t.tOnset = s(beat.rTime + x.offset - 2.5 * x.sigma);
            t.tEnd = s(beat.rTime + x.offset + 2.5 * x.sigma);
            t.tPolarity = x.amplitude > 0 ? 1 : -1;
        } else {
            qrsFirst = std::min(qrsFirst, x.offset - 2.5 * x.sigma);
            qrsLast = std::max(qrsLast, x.offset + 2.5 * x.sigma);
        }
    }
    t.qrsOnset = s(beat.rTime + qrsFirst);
    t.qrsEnd = s(beat.rTime + qrsLast);
    switch (beat.shape) {
    case Shape::QS:
    case Shape::RS:
    case Shape::DeepS:
        t.qrsPolarity = -1;
        break;
    default:
        t.qrsPolarity = 1;
    }
    return t;
}

// Samples per lead, rounded and clamped to the 8-bit range.
inline std::vector<std::vector<std::int8_t>> render(const std::vector<Beat>& beats, const Options& o)
{
    const int n = static_cast<int>(o.seconds * o.rate);
    std::vector<std::vector<std::int8_t>> out(static_cast<size_t>(o.leads));
    std::mt19937 rng(o.seed);
    auto uniform = [&rng] { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; };
    auto normal = [&] { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform()); };
    const double pi = M_PI;

    for (int lead = 0; lead < o.leads; ++lead) {
        std::vector<double> x(static_cast<size_t>(n), 0.0);
        for (const Beat& b : beats) {
            for (const Wave& w : waves(b, lead)) {
                const double centre = (b.rTime + w.offset) * o.rate;
                const double sigma = w.sigma * o.rate;
                const int from = std::max(0, static_cast<int>(centre - 5 * sigma));
                const int to = std::min(n - 1, static_cast<int>(centre + 5 * sigma) + 1);
                for (int i = from; i <= to; ++i) {
                    const double d = (i - centre) / sigma;
                    x[static_cast<size_t>(i)] += o.leadGain[lead] * w.amplitude * std::exp(-0.5 * d * d);
                }
            }
            if (o.stShift[lead] != 0.0) {
                const int from = std::max(0, static_cast<int>((b.rTime + 0.03) * o.rate));
                const int to = std::min(n - 1, static_cast<int>((b.rTime + 0.34) * o.rate) + 1);
                for (int i = from; i <= to; ++i)
                    x[static_cast<size_t>(i)] += o.stShift[lead] * stShiftAt(static_cast<double>(i) / o.rate - b.rTime);
            }
        }
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / o.rate;
            double v = x[static_cast<size_t>(i)];
            v += o.wanderSteps * std::sin(2 * pi * o.wanderHz * t + lead);
            v += o.humSteps * std::sin(2 * pi * o.humHz * t);
            if (o.noiseSteps > 0)
                v += o.noiseSteps * normal();
            for (const Segment& s : o.bursts) {
                if ((s.lead < 0 || s.lead == lead) && t >= s.start && t < s.start + s.length)
                    v += o.burstSteps * normal();
            }
            x[static_cast<size_t>(i)] = v;
        }
        for (const Segment& s : o.flats) {
            if (s.lead >= 0 && s.lead != lead)
                continue;
            const int from = std::max(0, static_cast<int>(s.start * o.rate));
            const int to = std::min(n, static_cast<int>((s.start + s.length) * o.rate));
            for (int i = from; i < to; ++i)
                x[static_cast<size_t>(i)] = s.level;
        }
        auto& samples = out[static_cast<size_t>(lead)];
        samples.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            samples[static_cast<size_t>(i)]
                = static_cast<std::int8_t>(std::clamp(std::lround(x[static_cast<size_t>(i)]), -128L, 127L));
    }
    return out;
}

// Frames of the ECG file: the leads' samples interleaved, lead 0 first.
inline std::string interleave(const std::vector<std::vector<std::int8_t>>& leads)
{
    std::string frames;
    if (leads.empty())
        return frames;
    frames.reserve(leads.size() * leads[0].size());
    for (size_t i = 0; i < leads[0].size(); ++i)
        for (const auto& lead : leads)
            frames += static_cast<char>(lead[i]);
    return frames;
}

} // namespace synth
