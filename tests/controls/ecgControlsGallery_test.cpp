// The compressed ECG page and the two grids fed by one synthetic study. With
// HOLTER_SHOTS set to a folder, each window is saved there as PNG.
#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "controls/CompressedEcgDisplay.h"
#include "platform/dateTime.h"

#include "chartTestUtil.h"
#include "ecgStudyFixture.h"
#include "support/shots.h"

#include <gtest/gtest.h>

#include <random>

using namespace charttest;

namespace {

TEST(EcgControlsGallery, SyntheticStudy)
{
    testApp();
    EcgStudy study{3, 250};
    // Sinus rhythm with a ventricular beat every 7th and a premature
    // supraventricular one every 11th; a lead-off stretch at 62 s.
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 0.03);
    std::vector<double> starts, rr;
    std::vector<bool> wide;
    std::vector<int> kind;
    double t = 0.3;
    for (int i = 0; t < 290; ++i) {
        int k = i % 7 == 6 ? 1 : (i % 11 == 10 ? 3 : 0);
        double r = (k == 0 ? 0.82 : 0.55) + noise(gen);
        t += r;
        starts.push_back(t);
        rr.push_back(r);
        wide.push_back(k == 1);
        kind.push_back(k);
    }
    study.writeSignal(300, starts, wide, 62 * 250, 63 * 250);
    for (size_t i = 0; i < starts.size(); ++i) {
        const int k = kind[i];
        int id = k == 0 ? 1 : (k == 1 ? 2 : 3);
        if (i % 40 == 39)
            id = 4; // a few beats in a subtype class
        if (i % 53 == 52)
            id = -1;
        study.addBeat(starts[i], 0.45, id, rr[i], 0.8, id == 4 ? 0 : k, id == 4 ? "Aberrante" : nullptr);
    }

    TCompressedEcgDisplay page;
    page.setColorCode("V", 255);
    page.setColorCode("S", 16711680);
    showSized(page, 900, 600);
    page.setSignal(study.signal.get());
    page.setBeatList(study.beats.get());
    page.setBeatClassification(study.classes.get());
    page.setSignalStart(holter::encodeDateTime(2026, 3, 14, 10, 23, 37));
    page.selectionMode = 1;
    page.setStartTime(50);
    press(&page, {430, 3 * 60 + 10});
    EXPECT_GE(page.selectedBeatId, 0);
    EXPECT_GT(countColor(page.graphic, 0x00FF00), 0);
    EXPECT_GT(countColor(page.graphic, 255), 0);
    testsupport::saveShot(page, QStringLiteral("compressed"));

    TBeatClassDisplay classes;
    classes.setColorCode("V", 255);
    classes.setColorCode("S", 16711680);
    showSized(classes, 420, 420);
    classes.setBeatClassification(study.classes.get());
    press(&classes, {75, 50});
    press(&classes, {175, 50}, Qt::ShiftModifier);
    EXPECT_EQ(classes.getMultipleSelectionCount(), 3);
    testsupport::saveShot(classes, QStringLiteral("classes"));

    TBeatSelectionDisplay beats;
    beats.setColorCode("V", 255);
    showSized(beats, 620, 420);
    beats.setBeatClassification(study.classes.get());
    beats.setSelectedClassId(1);
    press(&beats, {130, 150});
    press(&beats, {30, 250}, Qt::ControlModifier);
    EXPECT_GT(beats.selectedBeatId, 0);
    testsupport::saveShot(beats, QStringLiteral("beats"));
}

} // namespace
