// A synthetic three-lead study on disk drawn by the strip. With
// HOLTER_SCREENSHOT_DIR set the renders (and, on a real display, a grab of
// the window) are saved there as PNG files for a look by eye.
#include "controls/LinearEcgDisplay.h"
#include "controls/chartFrame.h"
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "platform/dateTime.h"
#include "platform/draw/tColor.h"

#include "chartTestUtil.h"
#include "ecgFixtures.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace holter;
using namespace charttest;

namespace {

constexpr int kRate = 250;
constexpr double kSeconds = 3 * 4096.0 / kRate; // three whole blocks
const std::uint32_t kRed = tColor(255, 0, 0);

struct SyntheticStudy {
    TempDir dir;
    std::unique_ptr<TRawFileSignal<int8_t>> signal;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classes;

    SyntheticStudy()
    {
        ecgtest::useTokenLabels();
        const int samples = static_cast<int>(kSeconds * kRate);
        signal = std::make_unique<TRawFileSignal<int8_t>>((dir.path() / "s.ecg").string(), 3, kRate, 4096, 1);
        signal->setResolution(8);
        signal->setRange(-2.56, 2.56);
        // R peaks every 0.8 s, every seventh one early and ventricular.
        std::vector<synth::Beat> peaks;
        for (double t = 0.45; t < kSeconds - 0.5;) {
            const bool v = peaks.size() % 7 == 6;
            if (v)
                t -= 0.3;
            peaks.push_back({t, v ? synth::Shape::Wide : synth::Shape::Normal});
            t += v ? 1.1 : 0.8;
        }
        synth::Options o;
        o.rate = kRate;
        o.leads = 3;
        o.seconds = kSeconds;
        o.leadGain[1] = 1.5;
        o.leadGain[2] = 0.6;
        o.wanderSteps = 3;
        o.noiseSteps = 0.7;
        const std::vector<std::vector<int8_t>> leads = synth::render(peaks, o);
        const void* data[3] = {leads[0].data(), leads[1].data(), leads[2].data()};
        signal->appendChannels(data, samples);
        signal->channels[0]->setName("I");
        signal->channels[1]->setName("II");
        signal->channels[2]->setName("V1");

        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                               (dir.path() / "s.class").string(), 1);
        classes->createClass(1)->setType(0, nullptr);
        classes->createClass(2)->setType(1, nullptr);
        for (size_t k = 0; k < peaks.size(); ++k) {
            TBeat b(0, signal.get());
            const double r = peaks[k].rTime;
            const bool ventricular = peaks[k].shape == synth::Shape::Wide;
            b.time = r - 0.06;
            b.duration = 0.14;
            b.classId = ventricular ? 2 : 1;
            b.setGlobalValue(TGlobalMeasure::RR, k ? r - peaks[k - 1].rTime : 0.8);
            b.setGlobalValue(TGlobalMeasure::MeanRR, 0.8);
            b.setGlobalValue(TGlobalMeasure::HeartRate, 60 / 0.8);
            for (int c = 0; c < 3; ++c) {
                b.setChannelValue(c, TChannelMeasure::Fiducial, r);
                if (!ventricular) {
                    b.setChannelValue(c, TChannelMeasure::PWave, r - 0.17);
                    b.setChannelValue(c, TChannelMeasure::QWave, r - 0.03);
                }
                b.setChannelValue(c, TChannelMeasure::RWave, r);
                b.setChannelValue(c, TChannelMeasure::SWave, r + 0.03);
                b.setChannelValue(c, TChannelMeasure::TWave, r + (ventricular ? 0.33 : 0.28));
            }
            beats->addBeat(b);
        }
        // One beat deleted by the user.
        beats->markDeleted(3);
    }
    ~SyntheticStudy()
    {
        try {
            classes->save();
        } catch (...) {
        }
    }
};

void attach(TLinearEcgDisplay& strip, SyntheticStudy& s)
{
    strip.setSignal(s.signal.get());
    strip.setBeatList(s.beats.get());
    strip.setBeatClassification(s.classes.get());
    strip.setSelectionMode(1);
    strip.setSignalStart(encodeDateTime(2026, 3, 14, 10, 46, 30));
    // The configuration's default beat colours.
    strip.setColorCode("N", 0);
    strip.setColorCode("V", 255);
    strip.setColorCode("S", 16711680);
}

void save(const QImage& image, const char* name)
{
    if (const char* dir = std::getenv("HOLTER_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

} // namespace

TEST(EcgStripRender, SyntheticStudyOnDisk)
{
    SyntheticStudy study;
    TLinearEcgDisplay strip;
    strip.setWindowTitle("ECG");
    showSized(strip, 1000, 300);
    attach(strip, study);
    strip.setSelectedBeatId(5);
    strip.setHighlight(6.0, 7.5);
    save(strip.image(), "ecgstrip_10s.png");

    const QImage& img = strip.image();
    // Red ventricular QRS complexes, black normal ones, grey between them.
    EXPECT_GT(countColor(img, kRed), 50);
    EXPECT_GT(countColor(img, 0), 500);
    EXPECT_GT(countColor(img, tColor(192, 192, 192)), 1000);
    // Prematurity triangles: green for beats on time, reddish for the early ones.
    EXPECT_GT(countColor(img, tColor(0, 127, 0), QRect(0, 0, 1000, 12)), 50);
    // The selection and the highlight lie under the grid.
    EXPECT_GT(countColor(img, tColor(240, 240, 240)), 1000);
    EXPECT_GT(countColor(img, tColor(224, 240, 240)), 1000);

    // Close up: RR texts and the P, Q, R, S, T points.
    strip.setViewTime(3);
    strip.setStartTime(4);
    save(strip.image(), "ecgstrip_3s.png");
    EXPECT_GT(countColor(img, tColor(128, 0, 128)), 20); // T points
    EXPECT_GT(countColor(img, tColor(0, 0, 255)), 20); // Q points

    // The whole recording, compressed.
    strip.setViewTime(kSeconds);
    strip.setStartTime(0);
    save(strip.image(), "ecgstrip_all.png");
    EXPECT_GT(countColor(img, kRed), 50);

    // On a real display, what the window shows.
    strip.setViewTime(10);
    strip.setStartTime(0);
    QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && strip.screen()) {
        const QPoint at = strip.mapToGlobal(QPoint(0, 0));
        const QPixmap shot = strip.screen()->grabWindow(0, at.x(), at.y(), strip.width(), strip.height());
        save(shot.toImage(), "ecgstrip_window.png");
    }
}

TEST(EcgStripRender, TheTimeLabelsAtTheEdgesStandWhole)
{
    SyntheticStudy study;
    TLinearEcgDisplay strip;
    showSized(strip, 1000, 300);
    attach(strip, study);
    strip.setSignalStart(encodeDateTime(2026, 3, 14, 8, 0, 0));
    // 20 s: a label every 5 s, the first at 08:00:00 on the left edge and
    // the last at 08:00:20 on the right one.
    strip.setViewTime(20);
    strip.setStartTime(0);
    QFont bold = chartFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int T = fm.horizontalAdvance(QStringLiteral("00:00:00")), E = fm.height();
    const QImage& img = strip.image();
    const int W = img.width(), H = img.height();
    ASSERT_LT(T, 200);
    const std::uint32_t label = tColor(128, 128, 128);
    // Each label's right half: cut off before, drawn once shifted in.
    const int top = H - E - 5, bottom = H - 6;
    EXPECT_GT(countColor(img, label, QRect(QPoint(T / 2 + 2, top), QPoint(T - 2, bottom))), 5);
    EXPECT_GT(countColor(img, label, QRect(QPoint(W - T + 2, top), QPoint(W - T / 2 - 2, bottom))), 5);
    // The middle one (08:00:10) stays centred on its second.
    EXPECT_GT(countColor(img, label, QRect(QPoint(W / 2 - T / 2, top), QPoint(W / 2 - T / 4, bottom))), 5);
    EXPECT_EQ(countColor(img, label, QRect(QPoint(W / 2 + T / 2 + 2, top), QPoint(W / 2 + T, bottom))), 0);
}
