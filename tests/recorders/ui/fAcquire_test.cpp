#include "recorders/ui/fAcquire.h"

#include "controls/LinearEcgDisplay.h"
#include "platform/errors.h"
#include "recorders/acquireThread.h"
#include "recorders/rawFileSource.h"
#include "recorders/scriptedSource.h"
#include "support/acquireDialogTest.h"
#include "support/shots.h"
#include "support/syntheticEcg.h"

#include <QElapsedTimer>
#include <QTest>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using Step = ScriptedSource::Step;

const std::string kFailed = "Error durante la adquisición: ";

std::string ecgBytes(double seconds)
{
    synth::Options o;
    o.rate = 250;
    o.leads = 3;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    return synth::interleave(synth::render(synth::regular(0.4, 0.85, seconds), o));
}

struct AcquireTest : testsupport::AcquireDialogTest {
    AcquireTest() { newStudy(250); }
};

} // namespace

TEST_F(AcquireTest, RawFileAndScriptedSourcesFillTheStudySignalWithEveryByteInOrder)
{
    // 61 s of three channels: several reads, the last one partial, and a
    // frame split between reads.
    const std::string ecg = ecgBytes(61.0);
    const auto path = (dir.path() / "recording.raw").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(4096, 'H') << ecg;
    }
    TRawFileSource file(path, 3, 250, 4096);
    EXPECT_EQ(run(file), 1);
    EXPECT_TRUE(stored() == ecg) << stored().size() << " of " << ecg.size();
    EXPECT_EQ(dialog.gaugeProgress->value(), 100);
    EXPECT_EQ(dialog.lbStatus->text().toStdString(),
              "Adquiriendo...  00:01:01  (presione <Cancelar> para detener)");
    EXPECT_TRUE(messages.texts.empty());

    // A second showing starts again from the ready state, appending after.
    const std::string more = ecgBytes(5.0);
    ScriptedSource scripted({ScriptedSource::bytes(more.substr(0, 1001)), ScriptedSource::bytes(""),
                             ScriptedSource::bytes(more.substr(1001))});
    EXPECT_EQ(run(scripted, [this] {
                  EXPECT_FALSE(dialog.btStart->isEnabled());
                  EXPECT_TRUE(dialog.btCancel->isEnabled());
                  EXPECT_FALSE(dialog.btAbort->isEnabled());
              }),
              1);
    EXPECT_TRUE(stored() == ecg + more);
    EXPECT_TRUE(scripted.called("close"));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(AcquireTest, EachFailureGivesItsMessageAndResult)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string throwIn;
        std::string thrown;
        int result;
        std::string message; // "" for none
    };
    const std::string b = ecgBytes(1.0);
    const Case cases[] = {
        {"open throws", {ScriptedSource::bytes(b)}, "open", "no responde", 2, kFailed + "no responde"},
        {"read throws", {ScriptedSource::bytes(b), ScriptedSource::thrown("cable suelto")}, "", "", 2,
         kFailed + "cable suelto"},
        {"isActive throws", {ScriptedSource::bytes(b)}, "isActive", "sin estado", 2, kFailed + "sin estado"},
        {"getProgress throws", {ScriptedSource::bytes(b)}, "getProgress", "sin avance", 2, kFailed + "sin avance"},
        {"close throws", {ScriptedSource::bytes(b)}, "close", "no cierra", 2, kFailed + "no cierra"},
        {"negative count", {ScriptedSource::bytes(b), ScriptedSource::negative()}, "", "", 2,
         kFailed + "error de lectura"},
        {"more than asked", {ScriptedSource::bytes(b), ScriptedSource::oversized()}, "", "", 2,
         kFailed + "error de lectura"},
        {"unknown failure", {ScriptedSource::unknown()}, "", "", 2, kFailed + "error no especificado"},
        {"empty text", {ScriptedSource::thrown("")}, "", "", 2, ""},
        {"empty source", {}, "", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.texts.clear();
        messages.kinds.clear();
        ScriptedSource source(c.steps);
        source.throwIn = c.throwIn;
        source.throwText = c.thrown;
        EXPECT_EQ(run(source), c.result);
        if (c.message.empty()) {
            EXPECT_TRUE(messages.texts.empty());
        } else {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], c.message);
            EXPECT_EQ(messages.kinds[0], ScriptedMessages::Error);
        }
        // A failing source is not closed (close itself may be what failed).
        EXPECT_EQ(source.called("close"), c.result == 1 || c.throwIn == "close");
    }
}

TEST_F(AcquireTest, WithoutStudyOrSourceTheDialogDoesNotOpen)
{
    ScriptedSource source;
    TFormAcquire bare;
    bare.setSource(&source);
    try {
        bare.run();
        FAIL();
    } catch (const holter::DialogError& e) {
        EXPECT_STREQ(e.what(), "TFormAcquire : no se determinó el estudio a procesar");
    }
    bare.setSource(nullptr);
    bare.setStudy(study);
    try {
        bare.run();
        FAIL();
    } catch (const holter::DialogError& e) {
        EXPECT_STREQ(e.what(), "TFormAcquire : no se determinó el origen de la grabación");
    }
    EXPECT_FALSE(bare.isVisible());
}

TEST_F(AcquireTest, ClosingIsRefusedUntilTheWorkerHasEnded)
{
    const std::string refused = "Debe esperar que finalize la adquisición, o presionar <Cancelar> para detenerla.\n"
                                "Si la adquisición no se detiene, presione <Abortar>.";
    const std::string b = ecgBytes(2.0);
    ScriptedSource source({ScriptedSource::bytes(b), ScriptedSource::block()});
    const int result = run(
        source,
        [&] {
            // Ready, before Iniciar: Esc and the close box.
            EXPECT_EQ(dialog.lbStatus->text().toStdString(), "Presione <Iniciar> para comenzar");
            EXPECT_TRUE(dialog.btStart->isEnabled());
            EXPECT_FALSE(dialog.btCancel->isEnabled());
            dialog.reject();
            dialog.close();
            EXPECT_TRUE(dialog.isVisible());
            // Acquiring, with the read blocked.
            dialog.btStart->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return source.isBlocked(); }));
            dialog.reject();
            EXPECT_TRUE(dialog.isVisible());
            source.release();
        },
        false);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(messages.texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages.texts[i], refused);
        EXPECT_EQ(messages.kinds[i], ScriptedMessages::Message);
    }
}

TEST_F(AcquireTest, CancelDuringABlockedReadWaitsForItAndDecidesByTheSource)
{
    // The stopped read still lands; the result says whether the source was
    // exhausted by it.
    for (const bool last : {true, false}) {
        SCOPED_TRACE(last ? "blocked read was the last" : "more to come");
        const std::string a = ecgBytes(2.0), b = ecgBytes(1.0);
        std::vector<Step> steps{ScriptedSource::bytes(a), ScriptedSource::block(b)};
        if (!last)
            steps.push_back(ScriptedSource::bytes(a));
        ScriptedSource source(steps);
        const std::string before = stored();
        const int result = run(source, [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return source.isBlocked(); }));
            dialog.btCancel->click();
            EXPECT_EQ(dialog.lbStatus->text().toStdString(),
                      "Deteniendo...  (presione <Abortar> si la adquisición no finaliza)");
            EXPECT_TRUE(dialog.btAbort->isEnabled());
            EXPECT_TRUE(dialog.btCancel->isEnabled());
            // Still waiting for the read: the status stays.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.lbStatus->text().toStdString(),
                      "Deteniendo...  (presione <Abortar> si la adquisición no finaliza)");
            source.release();
        });
        EXPECT_EQ(result, last ? 1 : 2);
        EXPECT_TRUE(stored() == before + a + b);
        EXPECT_TRUE(source.called("close"));
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(AcquireTest, AbortEndsABlockedReadWithoutClosingAndKeepsTheBytes)
{
    const std::string a = ecgBytes(3.0);
    auto source = std::make_unique<ScriptedSource>(
        std::vector<Step>{ScriptedSource::bytes(a), ScriptedSource::block(ecgBytes(1.0)), ScriptedSource::bytes(a)});
    QElapsedTimer sinceAbort;
    const int result = run(*source, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->isBlocked(); }));
        dialog.btCancel->click();
        sinceAbort.start();
        dialog.btAbort->click();
    });
    EXPECT_LT(sinceAbort.elapsed(), 1000);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(source->wasAborted());
    EXPECT_FALSE(source->called("close"));
    EXPECT_TRUE(stored() == a);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Error durante la adquisición");
    EXPECT_EQ(messages.kinds[0], ScriptedMessages::Error);
    // The worker is gone: the caller may delete the source at once.
    source.reset();
    QCoreApplication::processEvents();
}

TEST(AcquiringText, HoursWrapAtADay)
{
    const struct {
        int seconds;
        const char* clock;
    } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3600 + 61, "01:01:01"}, {86399, "23:59:59"},
                 {25 * 3600 + 3 * 60 + 4, "01:03:04"}, {48 * 3600, "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(acquiringText(c.seconds).toStdString(),
                  std::string("Adquiriendo...  ") + c.clock + "  (presione <Cancelar> para detener)")
            << c.seconds;
}

// Reads that come faster than the screen follows: the gauge moves at most
// once per interval, and the end shows the last read's state.
TEST_F(AcquireTest, TheScreenFollowsByTimeNotByRead)
{
    const std::string ecg = ecgBytes(400.0);
    std::vector<Step> steps;
    for (size_t at = 0; at < ecg.size(); at += 750)
        steps.push_back(ScriptedSource::bytes(ecg.substr(at, 750)));
    ScriptedSource source(steps);
    int gaugeMoves = 0;
    QObject counting; // the connection ends with this test
    QObject::connect(dialog.gaugeProgress, &QProgressBar::valueChanged, &counting, [&] { ++gaugeMoves; });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(run(source), 1);
    const qint64 ms = took.elapsed();

    EXPECT_LE(gaugeMoves, ms / TFormAcquire::kScreenIntervalMs + 2) << ms << " ms";
    EXPECT_EQ(dialog.gaugeProgress->value(), 100);
    EXPECT_EQ(dialog.lbStatus->text().toStdString(), "Adquiriendo...  00:06:40  (presione <Cancelar> para detener)");
    EXPECT_TRUE(stored() == ecg);
}

TEST_F(AcquireTest, ScreenshotMidTransfer)
{
    const std::string ecg = ecgBytes(40.0);
    std::vector<Step> steps;
    for (size_t at = 0; at < ecg.size(); at += 8192)
        steps.push_back(ScriptedSource::bytes(ecg.substr(at, 8192)));
    steps.push_back(ScriptedSource::block());
    ScriptedSource source(steps);
    const std::string shown = "Adquiriendo...  00:00:40  (presione <Cancelar> para detener)";
    EXPECT_EQ(run(source, [&] {
                  ASSERT_TRUE(QTest::qWaitFor([&] { return source.isBlocked(); }));
                  // While the source waits, the screen catches up with its last read.
                  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.lbStatus->text().toStdString() == shown; }, 2000));
                  EXPECT_EQ(dialog.gaugeProgress->value(), 80);
                  // The strip shows the first whole block.
                  EXPECT_GT(dialog.ecgDisplay->drawCount(), 0);
                  testsupport::saveShot(dialog, "TFormAcquire");
                  source.release();
              }),
              1);
}
