#include "views/ui/fUserSTMeasure.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/stAnalysis.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/formatPattern.h"
#include "platform/settings.h"
#include "support/modalDriver.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/beatAverager.h"
#include "views/stMeasurement.h"
#include "views/studyResults.h"

#include <QLabel>

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A level no run writes on the fixture, and one the beat file can hold.
constexpr double kMark = -77;

class UserSTMeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        const auto paths = fixture::copyStudyDatabase(dir.path());
        db = std::make_unique<TRawFileHolterDatabase>(paths.folder, paths.settings);
        settings = std::make_unique<holter::Settings>(dir.path() / "user.ini");
        study = db->openStudy(fixture::kProcessedStudy);
        ASSERT_NE(study, nullptr);
        form = std::make_unique<TFormUserSTMeasure>(settings.get(), *study);
        // Small chunks, so that a run lasts many ticks.
        form->beatsPerTick = 40;
    }
    void TearDown() override
    {
        form.reset();
        if (study && db->isStudyOpen(fixture::kProcessedStudy))
            db->closeStudy(study);
    }
    // The ST level of channel 0 of every beat; NaN marks a deleted one.
    std::vector<double> levels()
    {
        std::vector<double> out;
        TBeat b;
        for (int i = 0; study->beats->getBeat(i, b); ++i)
            out.push_back(b.valid ? b.getChannelValue(0, TChannelMeasure::StLevel) : std::nan(""));
        return out;
    }
    // Overwrites every beat's ST level with a value no run writes.
    void markLevels()
    {
        TBeat b;
        for (int i = 0; study->beats->getBeat(i, b); ++i) {
            if (!b.valid)
                continue;
            for (int c = 0; c < study->signal->channelCount; ++c)
                b.setChannelValue(c, TChannelMeasure::StLevel, kMark);
            study->beats->updateBeat(b);
        }
    }
    // Starts the run and does `then` once the gauge reaches `percent`.
    void startAndAt(QWidget& modal, int percent, std::function<void()> then)
    {
        auto& f = static_cast<TFormUserSTMeasure&>(modal);
        auto done = std::make_shared<bool>(false);
        QObject::connect(f.gaugeProgress, &QProgressBar::valueChanged, &f, [=](int v) {
            if (v >= percent && !*done) {
                *done = true;
                then();
            }
        });
        f.btStart->click();
        EXPECT_TRUE(f.isRunning());
    }
    static int count(const std::vector<double>& v, int from, int to, double value)
    {
        int n = 0;
        for (int i = from; i < to; ++i)
            n += v[i] == value;
        return n;
    }

    ScopedTypeLabels labels;
    TempDir dir;
    std::unique_ptr<TRawFileHolterDatabase> db;
    std::unique_ptr<holter::Settings> settings;
    THolterStudy* study = nullptr;
    std::unique_ptr<TFormUserSTMeasure> form;
    // What the dialog tells and asks, answered as Esc would.
    ScriptedMessages prompts;
};

} // namespace

TEST_F(UserSTMeasureTest, CancelLeavesTheBeatsAndStartsNothing)
{
    markLevels();
    ModalDriver driver;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        EXPECT_TRUE(f.btStart->isEnabled());
        EXPECT_FALSE(f.btStop->isEnabled());
        EXPECT_GT(f.averager->count, 10); // the first minute's preview
        m.resize(700, 480);
        testsupport::saveShot(m, QStringLiteral("FormUserSTMeasure"));
        f.btCancel->click();
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    EXPECT_FALSE(form->measurementStarted);
    const auto after = levels();
    EXPECT_EQ(count(after, 0, static_cast<int>(after.size()), kMark),
              static_cast<int>(after.size()) - count(after, 0, static_cast<int>(after.size()), std::nan("")));
}

TEST_F(UserSTMeasureTest, AWholeRunWritesEveryValidBeatButTheDeleted)
{
    TBeat deleted;
    ASSERT_TRUE(study->beats->getBeat(50, deleted));
    study->beats->markDeleted(50);
    study->beats->getBeat(50, deleted);
    markLevels();
    ModalDriver driver;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        f.rbSTLevelRelativeToJ->click();
        f.btStart->click();
        EXPECT_FALSE(f.btCancel->isEnabled());
        EXPECT_TRUE(f.btPause->isEnabled());
    });
    EXPECT_EQ(form->showModal(), mrOk);
    EXPECT_TRUE(form->measurementStarted);
    EXPECT_EQ(settings->value("FormUserSTMeasure/STLevelRelativeToJ"), "true");
    EXPECT_EQ(form->gaugeProgress->value(), 100);
    const auto after = levels();
    // The first beat, without an RR, comes before any average: it keeps its level.
    EXPECT_EQ(after[0], kMark);
    EXPECT_EQ(count(after, 1, static_cast<int>(after.size()), kMark), 0);
    // The levels are in the file when the dialog closes, not only in memory.
    auto* file = dynamic_cast<TRawFileBeatList*>(study->beats);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pendingCount(), 0);
    TBeat b;
    study->beats->getBeat(50, b);
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StLevel), deleted.getChannelValue(0, TChannelMeasure::StLevel));

    // The reference is read back by the next dialog.
    TFormUserSTMeasure again(settings.get(), *study);
    EXPECT_TRUE(again.relativeToJ);
    EXPECT_TRUE(again.rbSTLevelRelativeToJ->isChecked());
}

TEST_F(UserSTMeasureTest, FinalizarMidwayKeepsTheLaterBeatsAndAnswersCancel)
{
    markLevels();
    ModalDriver driver;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        startAndAt(m, 30, [&f] {
            f.resize(700, 480);
            testsupport::saveShot(f, QStringLiteral("FormUserSTMeasureRunning"));
            f.btStop->click();
        });
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    EXPECT_TRUE(form->measurementStarted);
    EXPECT_FALSE(form->isRunning());
    const auto after = levels();
    const int n = static_cast<int>(after.size());
    EXPECT_LT(count(after, 0, n / 4, kMark), n / 20);  // reached: rewritten
    EXPECT_EQ(count(after, n / 2, n, kMark), n - n / 2); // not reached
}

TEST_F(UserSTMeasureTest, PauseHoldsTheRunAndEscOrTheCloseBoxStopIt)
{
    ModalDriver driver;
    int heldAt = -1;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        startAndAt(m, 20, [&f, &heldAt] {
            f.btPause->click();
            EXPECT_EQ(f.btPause->text(), QStringLiteral("Continuar"));
            heldAt = f.gaugeProgress->value();
            // Nothing moves while paused; then Esc during the pause stops it.
            QTimer::singleShot(100, &f, [&f, &heldAt] {
                EXPECT_EQ(f.gaugeProgress->value(), heldAt);
                EXPECT_TRUE(f.isVisible());
                f.reject();
            });
        });
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    EXPECT_GE(heldAt, 20);
    EXPECT_LT(form->gaugeProgress->value(), 100);

    ModalDriver closing;
    closing.then([&](QWidget& m) {
        startAndAt(m, 10, [&m] {
            QCloseEvent e;
            QApplication::sendEvent(&m, &e);
            EXPECT_FALSE(e.isAccepted()); // refused while running, taken as "Finalizar"
        });
    });
    EXPECT_EQ(form->showModal(), mrCancel);
    EXPECT_LT(form->gaugeProgress->value(), 100);
}

TEST_F(UserSTMeasureTest, CalipersStopAtTheAverageEnds)
{
    ModalDriver driver;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        const int firstSt = f.calipers[0].st;
        for (int i = 0; i < 300; ++i)
            f.caliperButtons[1][2][1]->click();
        EXPECT_EQ(f.averager->preSamples + f.calipers[1].st, f.averager->windowLength - 1);
        for (int i = 0; i < 300; ++i)
            f.caliperButtons[1][0][0]->click();
        EXPECT_EQ(f.averager->preSamples + f.calipers[1].iso, 0);
        EXPECT_EQ(f.calipers[0].st, firstSt);
        f.btCancel->click();
    });
    EXPECT_EQ(form->showModal(), mrCancel);
}

// The dialog starts on what the detector measured, names the leads, shows
// the level its calipers give before it writes anything, asks before it
// writes a level no ST segment has (calipers on the QRS), and says what it
// changed when done.
TEST_F(UserSTMeasureTest, ItShowsTheLevelFirstAndAsksBeforeWritingAnImplausibleOne)
{
    markLevels();
    ScriptedMessages& messages = prompts;
    ModalDriver driver;
    bool warned = false;
    driver.then([&](QWidget& m) {
        auto& f = static_cast<TFormUserSTMeasure&>(m);
        for (int c = 0; c < study->signal->channelCount; ++c) {
            EXPECT_EQ(f.channelNames[c]->text().toStdString(), holter::studyChannelName(study, c));
            // J at the QRS end, after the R wave; ST 60 ms later; ISO before the QRS.
            EXPECT_GT(f.calipers[c].j, 0) << c;
            EXPECT_EQ(f.calipers[c].st - f.calipers[c].j, 15) << c;
            EXPECT_LT(f.calipers[c].iso, -2) << c;
            EXPECT_FALSE(f.levelCaptions()[c].warn) << c;
            EXPECT_EQ(f.levelCaptions()[c].text.left(10), QStringLiteral("Nivel ST: ")) << c;
        }
        // The J caliper walked back onto the QRS, the level read at J.
        f.rbSTLevelRelativeToJ->click();
        const holter::TSTCalipers delineated = f.calipers[0];
        for (int i = 0; i < 40 && !f.levelCaptions()[0].warn; ++i)
            f.caliperButtons[0][1][0]->click();
        warned = f.levelCaptions()[0].warn;
        m.resize(700, 480);
        testsupport::saveShot(m, QStringLiteral("FormUserSTMeasure-implausible"));
        // Iniciar asks; No (the default) writes nothing and starts nothing.
        f.btStart->click();
        EXPECT_FALSE(f.isRunning());
        EXPECT_FALSE(f.measurementStarted);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0].rfind("Con estos cursores el nivel ST de " + holter::studyChannelName(study, 0), 0),
                  0u)
            << messages.texts[0];
        // Back on the delineated J: the run goes through, then says what it changed.
        f.calipers[0] = delineated;
        f.rbSTLevelRelativeToST->click();
        f.btStart->click();
        EXPECT_TRUE(f.isRunning());
    });
    EXPECT_EQ(form->showModal(), mrOk);
    EXPECT_TRUE(warned);
    ASSERT_EQ(messages.texts.size(), 2u);
    const std::string& told = messages.texts[1];
    EXPECT_EQ(told.rfind("Se midió de nuevo el ST de ", 0), 0u) << told;
    for (int c = 0; c < study->signal->channelCount; ++c)
        EXPECT_NE(told.find("\n" + holter::studyChannelName(study, c) + ": nivel ST medio "), std::string::npos) << told;
    // Before: the marks every beat held.
    const double markMm = kMark * study->signal->lsb * 10.0;
    EXPECT_NE(told.find("(antes " + QLocale().toString(markMm, 'f', 1).toStdString() + " mm)"), std::string::npos)
        << told;
    EXPECT_EQ(count(levels(), 1, static_cast<int>(levels().size()), kMark), 0);
}

// The closing message tells the mean levels the report prints, before and
// after: of the N and S beats, never of the ventricular ones, whose ST
// segment follows their QRS. A class relabelled V holds levels far off the
// others.
TEST_F(UserSTMeasureTest, ItTellsTheMeanLevelsTheReportPrints)
{
    // The largest class of less than half the beats: a frequent ectopy.
    TBeatClass* ventricular = nullptr;
    const int half = study->beats->getCount() / 2;
    for (TBeatClass* c = study->classification->getFirstClass(); c; c = study->classification->getNextClass())
        if (c->getBeatCount() < half && (!ventricular || c->getBeatCount() > ventricular->getBeatCount()))
            ventricular = c;
    ASSERT_NE(ventricular, nullptr);
    ASSERT_GT(ventricular->getBeatCount(), 100);
    const std::vector<int> vBeats = ventricular->beatIndices;
    study->reclassifyClass(ventricular->id, "V");
    for (int i : vBeats) {
        TBeat b;
        ASSERT_TRUE(study->beats->getBeat(i, b));
        for (int c = 0; c < study->signal->channelCount; ++c)
            b.setChannelValue(c, TChannelMeasure::StLevel, 60);
        study->beats->updateBeat(b);
    }
    const auto analyses = registerAnalyses(*study, *db);
    auto* st = dynamic_cast<TSTAnalysis*>(study->getAnalysis(TSTAnalysis::NAME));
    ASSERT_NE(st, nullptr);
    auto means = [&] {
        holter::updateResults(*study, nullptr);
        std::vector<std::string> out;
        for (int c = 0; c < study->signal->channelCount; ++c)
            out.push_back(holter::formatFloat(QStringLiteral("0.0"), st->stLevelAvg->channel(c)->value).toStdString());
        return out;
    };
    const std::vector<std::string> before = means();

    ModalDriver driver;
    driver.then([](QWidget& m) { static_cast<TFormUserSTMeasure&>(m).btStart->click(); });
    EXPECT_EQ(form->showModal(), mrOk);
    const std::vector<std::string> after = means();
    ASSERT_EQ(prompts.texts.size(), 1u);
    const std::string& told = prompts.texts[0];
    for (int c = 0; c < study->signal->channelCount; ++c) {
        const std::string line = holter::studyChannelName(study, c) + ": nivel ST medio " + after[std::size_t(c)] +
                                 " mm (antes " + before[std::size_t(c)] + " mm)";
        EXPECT_NE(told.find(line), std::string::npos) << line << " in\n" << told;
    }
    unregisterAnalyses(*study, analyses);
}
