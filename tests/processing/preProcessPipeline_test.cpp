/*
 * Tests of the pre-processing pipeline. They check the per-channel gain worked out from a slider
 * position and the invert and clear flags, and the noise-filter taps chosen by sample rate. They
 * check the amplified and filtered previews that `rebuild` sets up, and `save`, which copies one
 * preview into another raw file block by block. The save reports progress through a callback that
 * can cancel it, and it must fail with an exception when the disk fills or the recording is cut
 * short. Each test builds its recordings as raw 8-bit files in a temporary directory through
 * `recording`.
 */
#include "processing/preProcessPipeline.h"

#include "platform/errors.h"
#include "processing/processableRate.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Source = TRawFileSignal<signed char>;

// A recording of `samples` frames whose channel c holds f(c, i).
template <class F>
std::unique_ptr<Source> recording(const std::string& path, int channels, int rate, int samples, F f)
{
    auto s = std::make_unique<Source>(path, channels, rate, 4096, 1);
    // Frames are interleaved: the values of every channel for sample i sit together, channel 0
    // first, and are appended in one call.
    std::vector<signed char> frames;
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            frames.push_back(static_cast<signed char>(f(c, i)));
    s->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    return s;
}

std::vector<signed char> channelOf(Source& s, int c)
{
    // The whole blocks of one channel.
    std::vector<signed char> out;
    // Each block is read through `blockRef` and contributes exactly `blockSize` samples of the
    // channel, so the result is a multiple of the block size long.
    for (int b = 0; b < s.blockCount; ++b) {
        const auto ref = s.blockRef(c, b);
        out.insert(out.end(), ref.as<signed char>(), ref.as<signed char>() + s.blockSize);
    }
    return out;
}

TEST(PreProcessGain, ClearInvertAndAmplitude)
{
    struct Case {
        int position;
        bool invert, clear;
        double gain;
    };
    // Each position step multiplies by 1.15: position 10 gives 1.15^10 ≈ 4.0456 and -10 gives its
    // inverse ≈ 0.2472. Invert only flips the sign, and clear gives 0 whatever the position or
    // invert.
    const Case cases[] = {
        {0, false, false, 1.0},   {0, true, false, -1.0},       {10, false, false, 4.0455577357},
        {-10, false, false, 0.2471847}, {10, true, true, 0.0}, {3, false, true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(preProcessGain(c.position, c.invert, c.clear), c.gain, 1e-6)
            << c.position << " " << c.invert << " " << c.clear;
}

TEST(PreProcessNoiseTaps, ChosenByRateWithTheirGains)
{
    struct Case {
        int rate;
        bool notch50;
        size_t taps;
        double sum; // gain at 0 Hz
        double centre;
    };
    // At 100 Hz the 20-tap low-pass is returned whichever notch is asked for. At 250 Hz there are
    // 55 taps, and the sum, which is the gain at 0 Hz, differs slightly between the 50 and 60 Hz
    // notches.
    const Case cases[] = {
        {100, true, 20, 1.01648, 0.6250977074},  // the low-pass whatever the choice
        {100, false, 20, 1.01648, 0.6250977074},
        {250, true, 55, 0.99750, 0.9270231038},
        {250, false, 55, 0.99783, 0.9276455807}, // neither checked: 60 Hz
    };
    for (const Case& c : cases) {
        const auto taps = preProcessNoiseTaps(c.rate, c.notch50);
        ASSERT_EQ(taps.size(), c.taps);
        EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), c.sum, 5e-5);
        // This is the middle tap: index 27 of 55 for an odd count, index 20/2 - 1 = 9 for an even
        // one.
        EXPECT_DOUBLE_EQ(taps[c.taps / 2 - (c.taps % 2 ? 0 : 1)], c.centre);
        // The taps must be symmetric about the centre.
        for (size_t k = 0; k < taps.size(); ++k)
            EXPECT_EQ(taps[k], taps[taps.size() - 1 - k]);
    }
    // A zero at the mains frequency of each notch.
    for (auto [notch50, f] : {std::pair{true, 50.0}, std::pair{false, 60.0}}) {
        const auto taps = preProcessNoiseTaps(250, notch50);
        // The response at f is the sum of taps[k]·e^(-i·2πfk/250), and its magnitude must be near
        // zero at the notched mains frequency.
        double re = 0, im = 0;
        for (size_t k = 0; k < taps.size(); ++k) {
            re += taps[k] * std::cos(2 * M_PI * f * k / 250.0);
            im += taps[k] * std::sin(2 * M_PI * f * k / 250.0);
        }
        EXPECT_LT(std::hypot(re, im), 1e-3) << f;
    }
    // Rates with no filter (500, 360 and 0 here) must throw a HolterError carrying exactly the
    // message `unprocessableRateMessage` builds for that rate.
    for (int rate : {500, 360, 0}) {
        try {
            preProcessNoiseTaps(rate, true);
            ADD_FAILURE() << rate;
        } catch (const holter::HolterError& e) {
            EXPECT_EQ(e.what(), unprocessableRateMessage(rate));
        }
    }
}

TEST(PreProcessPipeline, GainsClampAndTheFourthChannelPasses)
{
    TempDir dir;
    // Channel 0 ramps through every sample value; the others copy it.
    auto src = recording((dir.path() / "in.ecg").string(), 4, 250, 4096,
                         [](int, int i) { return (i % 256) - 128; });
    TPreProcessPipeline p(src.get());
    // The three gains cover channels 0 to 2; channel 3 gets none and is checked below to pass at
    // gain 1.
    p.rebuild({preProcessGain(10, false, false), preProcessGain(0, true, false),
               preProcessGain(5, false, true)},
              true);
    EXPECT_DOUBLE_EQ(p.gain(3), 1.0);
    TSignal* a = p.amplified();
    for (int v : {-128, -33, -32, -31, -1, 0, 1, 31, 32, 127}) {
        // The ramp holds (i % 256) - 128 at sample i, so value v sits at index v + 128.
        const int i = v + 128;
        // The product is truncated toward zero, then clamped: 31 × 4.0456 ≈ 125.4 gives 125, while
        // 32 × 4.0456 ≈ 129.5 clamps to 127.
        EXPECT_EQ(a->getSample(0, i), std::clamp(static_cast<int>(v * std::pow(1.15, 10)), -128, 127)) << v;
        // Inverting -128 gives 128, which clamps to 127.
        EXPECT_EQ(a->getSample(1, i), std::min(-v, 127)) << v;
        EXPECT_EQ(a->getSample(2, i), 0) << v;
        EXPECT_EQ(a->getSample(3, i), v) << v;
    }
    EXPECT_EQ(a->getSample(0, 31 + 128), 125);
}

// The saved copy is the preview block by block, the partial last block with
// the same gain and filter (zeros past the end) as far as the recording goes.
TEST(PreProcessPipeline, SaveWritesThePreviewAndTheTail)
{
    TempDir dir;
    const int samples = 3 * 4096 + 1000;
    auto wave = [](int c, int i) {
        return static_cast<int>(40 * std::sin(i * 0.07 + c) + 20 * std::sin(i * 2 * M_PI * 50 / 250));
    };
    for (bool filtered : {false, true}) {
        const std::string tag = filtered ? "f" : "a";
        auto src = recording((dir.path() / ("in" + tag)).string(), 2, 250, samples, wave);
        TPreProcessPipeline p(src.get());
        // The gain of 1.15 × 1.15 is the one position 2 would give.
        p.rebuild({1.15 * 1.15, -1.0, 1.0}, true);
        Source out((dir.path() / ("out" + tag)).string(), 2, 250, 4096, 1);
        std::vector<int> steps;
        ASSERT_TRUE(p.save(filtered, &out, [&](int percent) {
            steps.push_back(percent);
            return true;
        }));
        // 3 × 4096 + 1000 samples make three whole blocks plus a tail, so there are four reports
        // of 25 each.
        EXPECT_EQ(steps, (std::vector<int>{25, 50, 75, 100}));
        ASSERT_EQ(out.getSampleCount(), samples);

        // Whole blocks equal the preview.
        TSignal* preview = filtered ? p.filtered() : p.amplified();
        for (int c = 0; c < 2; ++c) {
            const auto written = channelOf(out, c);
            for (int i = 0; i < 3 * 4096; ++i)
                ASSERT_EQ(written[i], preview->getSample(c, i)) << tag << c << " " << i;
        }
        // The tail past the last whole block.
        const auto taps = preProcessNoiseTaps(250, true);
        // h is 27 for the 55 taps.
        const int h = static_cast<int>(taps.size()) / 2;
        for (int c = 0; c < 2; ++c) {
            const double g = c == 0 ? 1.15 * 1.15 : -1.0;
            auto amp = [&](int i) {
                return i < samples ? std::clamp(static_cast<int>(wave(c, i) * g), -128, 127) : 0;
            };
            const auto written = channelOf(out, c);
            for (int i = 3 * 4096; i < samples; ++i) {
                int expected = amp(i);
                if (filtered) {
                    double y = 0;
                    for (int j = 0; j < static_cast<int>(taps.size()); ++j)
                        y += taps[j] * amp(i + h - 1 - j);
                    expected = std::clamp(static_cast<int>(y), -128, 127);
                }
                ASSERT_EQ(written[i], expected) << tag << c << " " << i;
            }
        }
    }
}

TEST(PreProcessPipeline, ARecordingShorterThanABlockIsSavedAndCancelStops)
{
    TempDir dir;
    auto shortOne = recording((dir.path() / "short").string(), 2, 250, 4000, [](int, int i) { return i % 50; });
    TPreProcessPipeline p(shortOne.get());
    p.rebuild({1, 1, 1}, true);
    Source out((dir.path() / "out").string(), 2, 250, 4096, 1);
    // With 4000 samples there is no whole block, so the whole copy is the tail.
    EXPECT_TRUE(p.save(false, &out, [](int) { return true; }));
    ASSERT_EQ(out.getSampleCount(), 4000);
    EXPECT_EQ(out.getSample(1, 3999), 3999 % 50);

    auto longer = recording((dir.path() / "long").string(), 2, 250, 5 * 4096 + 10, [](int, int i) { return i % 50; });
    TPreProcessPipeline q(longer.get());
    q.rebuild({1, 1, 1}, false);
    Source out2((dir.path() / "out2").string(), 2, 250, 4096, 1);
    // Of six blocks (five whole plus a tail), the first report at or above 40 is the third, about
    // 50. Returning false there ends the save unsuccessfully with those three blocks written.
    EXPECT_FALSE(q.save(false, &out2, [](int percent) { return percent < 40; }));
    EXPECT_EQ(out2.getSampleCount(), 3 * 4096);
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The file's raw bytes, used to compare the recording before and after the failed saves.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A full disk anywhere in the copy (a whole block, the tail) is an error the
// caller sees, never a saved copy; the recording itself is left as it was.
TEST(PreProcessPipeline, FullDiskFailsTheSaveAndLeavesTheRecording)
{
    TempDir dir;
    const int samples = 3 * 4096 + 1000;
    const std::string inPath = (dir.path() / "in").string();
    auto src = recording(inPath, 2, 250, samples, [](int c, int i) { return (i * (c + 3)) % 90 - 45; });
    const std::string before = fileBytes(inPath);
    // One frame is two bytes: two channels of one byte each.
    const int frame = 2;
    // Room for the header and then: part of block 0, part of block 2, part of the tail.
    for (int room : {100, 2 * 4096 * frame + 7, 3 * 4096 * frame + 500}) {
        for (bool filtered : {false, true}) {
            TPreProcessPipeline p(src.get());
            p.rebuild({2.0, -1.0, 1.0}, true);
            const std::string outPath = (dir.path() / ("out" + std::to_string(room) + (filtered ? "f" : "a"))).string();
            Source out(outPath, 2, 250, 4096, 1);
            bool threw = false;
            {
                // The size limit is held only inside this block, so the checks below and the next
                // case are not bound by it.
                FileSizeLimit limit(static_cast<rlim_t>(4096 + room));
                try {
                    // The save may not return true; the test still requires that it throws, so a
                    // plain false return also fails.
                    EXPECT_FALSE(p.save(filtered, &out, [](int) { return true; })) << room;
                } catch (const holter::FileError& e) {
                    threw = true;
                    EXPECT_STREQ(e.what(), "error writing file");
                }
            }
            EXPECT_TRUE(threw) << room << filtered;
            EXPECT_LT(out.getSampleCount(), samples) << room << filtered;
        }
    }
    // None of the failed saves may have changed a byte of the recording they read from.
    EXPECT_EQ(fileBytes(inPath), before);
}

// A recording that cannot be read in full while it is copied (cut short
// behind the program's back) gives no saved copy: its unread part would
// otherwise come out as a flat line standing in for the patient's ECG.
TEST(PreProcessPipeline, UnreadableRecordingIsNeverSaved)
{
    TempDir dir;
    auto wave = [](int c, int i) { return (i + c) % 60 - 30; };
    for (int samples : {4 * 4096, 4 * 4096 + 300}) {
        for (bool filtered : {false, true}) {
            const std::string tag = std::to_string(samples) + (filtered ? "f" : "a");
            const std::string inPath = (dir.path() / ("in" + tag)).string();
            auto src = recording(inPath, 2, 250, samples, wave);
            TPreProcessPipeline p(src.get());
            p.rebuild({1.0, 1.0, 1.0}, true);
            Source out((dir.path() / ("out" + tag)).string(), 2, 250, 4096, 1);
            bool saved = false, threw = false, cut = false;
            try {
                saved = p.save(filtered, &out, [&](int) {
                    if (!cut) // after block 0: only block 1 is left on disk
                        std::filesystem::resize_file(inPath, 4096 + 2 * 2 * 4096);
                    cut = true;
                    return true;
                });
            } catch (const holter::FileError&) {
                threw = true;
            }
            // Both must hold: no successful return, and a FileError the caller can show.
            EXPECT_FALSE(saved) << tag;
            EXPECT_TRUE(threw) << tag << ": the caller is told why";
        }
    }
}

// One and four channels, with and without the mains filter, at 100 and
// 250 Hz: the copy is the preview, channel by channel.
TEST(PreProcessPipeline, SaveFollowsTheChannelCountAndRate)
{
    TempDir dir;
    struct Case {
        int channels, rate;
    };
    // Three channels at 100 Hz also checks a count that is neither one nor four.
    const Case cases[] = {{1, 250}, {4, 250}, {1, 100}, {4, 100}, {3, 100}};
    for (const Case& k : cases) {
        for (bool filtered : {false, true}) {
            const std::string tag = std::to_string(k.channels) + "_" + std::to_string(k.rate) + (filtered ? "f" : "a");
            const int samples = 2 * 4096 + 77;
            auto src = recording((dir.path() / ("in" + tag)).string(), k.channels, k.rate, samples,
                                 [](int c, int i) { return static_cast<int>(50 * std::sin(i * 0.05 * (c + 1))); });
            TPreProcessPipeline p(src.get());
            p.rebuild({-1.5, 0.0, 3.0}, false);
            Source out((dir.path() / ("out" + tag)).string(), k.channels, k.rate, 4096, 1);
            ASSERT_TRUE(p.save(filtered, &out, [](int) { return true; })) << tag;
            ASSERT_EQ(out.getSampleCount(), samples) << tag;
            TSignal* preview = filtered ? p.filtered() : p.amplified();
            // The preview has as many channels as the recording, whatever number of gains was
            // passed to `rebuild`.
            ASSERT_EQ(preview->channelCount, k.channels);
            for (int c = 0; c < k.channels; ++c) {
                const auto written = channelOf(out, c);
                for (int i = 0; i < 2 * 4096; ++i)
                    ASSERT_EQ(written[i], preview->getSample(c, i)) << tag << " " << c << " " << i;
            }
        }
    }
}

} // namespace
