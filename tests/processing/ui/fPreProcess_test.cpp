#include "processing/ui/fPreProcess.h"

#include "controls/LinearEcgDisplay.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "processing/ui/dialogFixture.h"
#include "support/memorySignal.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

struct PreProcessDialogTest : DialogTest {
    holter::Settings settings{dir.path() / "ui.ini"};

    std::unique_ptr<TRawFileSignal<signed char>> scratch(const char* name = "scratch.ecg")
    {
        return std::make_unique<TRawFileSignal<signed char>>((dir.path() / name).string(), 2, 250, 4096, 1);
    }
    // The save runs on its own thread: "Guardar" returns at once, and the
    // dialog goes on from the event loop once the save has ended.
    static void clickSaveAndWait(TFormPreProcess& dlg)
    {
        dlg.btStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isSaving(); }, 120000));
    }
};

// An output whose writes fail after the first block.
struct FailingOutput : MemorySignal {
    FailingOutput() : MemorySignal(2, 250, 0) {}
    void appendChannels(const void* const*, int) override
    {
        if (++writes > 1)
            throw holter::FileError("error writing file");
    }
    int writes = 0;
};

TEST_F(PreProcessDialogTest, ControlsSetTheChannelGains)
{
    THolterStudy* study = newStudy(250, 40.0);
    auto out = scratch();
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(out.get());
    whenShown([&] {
        TPreProcessPipeline* p = dlg.pipelineForTests();
        EXPECT_DOUBLE_EQ(p->gain(0), 1.0);
        dlg.trackAmplify[0]->setValue(10);
        dlg.checkInvert[1]->setChecked(true);
        dlg.trackAmplify[1]->setValue(-2);
        EXPECT_NEAR(p->gain(0), 4.0455577, 1e-6);
        EXPECT_NEAR(p->gain(1), -1.0 / (1.15 * 1.15), 1e-12);
        dlg.checkClear[0]->setChecked(true);
        EXPECT_DOUBLE_EQ(p->gain(0), 0.0);
        // "1x" resets the amplitudes only.
        dlg.checkClear[0]->setChecked(false);
        dlg.btAmplify1x->click();
        EXPECT_DOUBLE_EQ(p->gain(0), 1.0);
        EXPECT_DOUBLE_EQ(p->gain(1), -1.0);
        EXPECT_EQ(dlg.ecgDisplay->getSignal(), p->amplified());
        // The filter switch picks the shown signal and frees the choice.
        EXPECT_FALSE(dlg.rbNotch50hz->isEnabled());
        dlg.checkDenoise->setChecked(true);
        EXPECT_TRUE(dlg.rbNotch50hz->isEnabled());
        EXPECT_EQ(dlg.ecgDisplay->getSignal(), p->filtered());
        dlg.rbNotch60hz->setChecked(true);
        EXPECT_DOUBLE_EQ(p->noise()->getCoefficients()[27], 0.9276455807);
        dlg.btContinue->click();
    });
    EXPECT_EQ(dlg.showModal(), 5);
    EXPECT_EQ(out->getSampleCount(), 0);
    EXPECT_EQ(dlg.ecgDisplay->getSignal(), nullptr);
    EXPECT_EQ(dlg.pipelineForTests(), nullptr);

    // Shown again: the corrections start reset, the notch choice stays.
    whenShown([&] {
        EXPECT_FALSE(dlg.checkInvert[1]->isChecked());
        EXPECT_FALSE(dlg.checkDenoise->isChecked());
        EXPECT_TRUE(dlg.rbNotch60hz->isChecked());
        EXPECT_DOUBLE_EQ(dlg.pipelineForTests()->gain(1), 1.0);
        dlg.reject();
    });
    EXPECT_EQ(dlg.showModal(), 2);
    db.closeStudy(study);
}

// Every change rebuilds the preview; the technician keeps looking at the
// same place of the recording.
TEST_F(PreProcessDialogTest, PreviewKeepsItsPlaceWhenControlsChange)
{
    THolterStudy* study = newStudy(250, 120.0);
    auto out = scratch();
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(out.get());
    std::vector<double> places;
    whenShown([&] {
        dlg.ecgDisplay->setStartTime(60.0);
        const std::vector<std::function<void()>> changes = {
            [&] { dlg.checkInvert[0]->setChecked(true); },
            [&] { dlg.trackAmplify[1]->setValue(4); },
            [&] { dlg.checkClear[1]->setChecked(true); },
            [&] { dlg.checkDenoise->setChecked(true); },
            [&] { dlg.rbNotch60hz->setChecked(true); },
            [&] { dlg.btAmplify1x->click(); },
        };
        for (const auto& change : changes) {
            change();
            places.push_back(dlg.ecgDisplay->getStartTime());
        }
        dlg.reject();
    });
    EXPECT_EQ(dlg.showModal(), 2);
    EXPECT_EQ(places, std::vector<double>(6, 60.0));
    db.closeStudy(study);
}

TEST_F(PreProcessDialogTest, NoiseFilterFollowsTheRate)
{
    struct Case {
        int rate;
        const char* stored;
        int taps;
        double centre;
    };
    const Case cases[] = {
        {100, "60hz", 20, 0.6250977074},
        {100, "50hz", 20, 0.6250977074},
        {250, "50hz", 55, 0.9270231038},
        {250, "other", 55, 0.9276455807}, // neither checked: 60 Hz
    };
    for (const Case& c : cases) {
        settings.setValue("FormPreProcess/NotchFilter", c.stored);
        THolterStudy* study = newStudy(c.rate, 45.0);
        auto out = scratch();
        TFormPreProcess dlg(&settings);
        dlg.setStudy(study);
        dlg.setOutputSignal(out.get());
        int taps = 0;
        double centre = 0;
        whenShown([&] {
            const auto* noise = dlg.pipelineForTests()->noise();
            taps = noise->getCount();
            centre = noise->getCoefficients()[static_cast<size_t>((taps - 1) / 2)];
            dlg.reject();
        });
        EXPECT_EQ(dlg.showModal(), 2);
        EXPECT_EQ(taps, c.taps) << c.rate << c.stored;
        EXPECT_DOUBLE_EQ(centre, c.centre) << c.rate << c.stored;
        db.closeStudy(study);
    }
}

TEST_F(PreProcessDialogTest, ShowingRefusesMissingInputsAndOtherRates)
{
    testApp();
    THolterStudy* study = newStudy(500, 20.0);
    auto out = scratch();
    struct Case {
        THolterStudy* study;
        TSignal* output;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, out.get(), "TFormPreProcess : no se determinó el estudio a procesar"},
        {study, nullptr, "TFormPreProcess : no se determinó la señal de salida"},
        // The user's words, not an internal text (the message's ids are Spanish).
        {study, out.get(),
         "La grabación tiene una frecuencia de muestreo de 500 Hz; solo pueden procesarse grabaciones de 100 Hz o de "
         "250 Hz."},
    };
    for (const Case& c : cases) {
        TFormPreProcess dlg(&settings);
        dlg.setStudy(c.study);
        dlg.setOutputSignal(c.output);
        try {
            dlg.showModal();
            ADD_FAILURE() << c.text;
        } catch (const holter::HolterError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_FALSE(dlg.isVisible());
    }
    db.closeStudy(study);
}

TEST_F(PreProcessDialogTest, SavedCopyIsThePreviewWithItsTail)
{
    THolterStudy* study = newStudy(250, 60.0); // 3 whole blocks and a partial one
    auto out = scratch();
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(out.get());
    std::vector<std::vector<int>> preview(2);
    whenShown([&] {
        dlg.checkInvert[0]->setChecked(true);
        dlg.trackAmplify[1]->setValue(3);
        dlg.checkDenoise->setChecked(true);
        TSignal* shown = dlg.ecgDisplay->getSignal();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < shown->getSampleCount(); ++i)
                preview[c].push_back(shown->getSample(c, i));
        dlg.onSaveStep = [&](int percent) {
            if (percent >= 60 && percent < 100 && std::getenv("HOLTER_SCREENSHOT_DIR"))
                dlg.grab().save(QString::fromUtf8(std::getenv("HOLTER_SCREENSHOT_DIR")) + "/preprocessing.png");
        };
        if (const char* shots = std::getenv("HOLTER_SCREENSHOT_DIR"))
            dlg.grab().save(QString::fromUtf8(shots) + "/preprocessing-ready.png");
        clickSaveAndWait(dlg);
        EXPECT_FALSE(dlg.btStart->isEnabled());
        EXPECT_FALSE(dlg.checkDenoise->isEnabled());
        EXPECT_TRUE(dlg.btCancel->isEnabled());
        EXPECT_EQ(dlg.lbStatus->text().toStdString(),
                  "Presione <Continuar> para seguir adelante con el ECG modificado. Presione "
                  "<Cancelar> para finalizar sin realizar cambios.");
        if (const char* shots = std::getenv("HOLTER_SCREENSHOT_DIR"))
            dlg.grab().save(QString::fromUtf8(shots) + "/preprocessing-saved.png");
        dlg.btContinue->click();
    });
    EXPECT_EQ(dlg.showModal(), 1);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(out->getSampleCount(), study->signal->getSampleCount());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < preview[c].size(); ++i)
            ASSERT_EQ(out->getSample(c, static_cast<int>(i)), preview[c][i]) << c << " " << i;
    db.closeStudy(study);
}

// Cancel, Esc and the close box stop a running save after its block; the
// dialog stays until the loop has stopped and answers 2. Cancel after a
// complete save answers 2 as well.
TEST_F(PreProcessDialogTest, CancelStopsTheSave)
{
    enum How { Button, Escape, CloseBox, AfterSave };
    for (How how : {Button, Escape, CloseBox, AfterSave}) {
        THolterStudy* study = newStudy(250, 100.0); // 6 whole blocks and a partial one
        auto out = scratch();
        TFormPreProcess dlg(&settings);
        dlg.setStudy(study);
        dlg.setOutputSignal(out.get());
        bool visible = false;
        dlg.onSaveStep = [&](int percent) {
            if (how == AfterSave || percent < 30 || visible)
                return;
            if (how == Button)
                dlg.btCancel->click();
            else if (how == Escape)
                dlg.reject();
            else
                dlg.close();
            visible = dlg.isVisible();
        };
        whenShown([&] {
            if (how != AfterSave) {
                dlg.btStart->click();
                return;
            }
            clickSaveAndWait(dlg);
            dlg.btCancel->click();
        });
        EXPECT_EQ(dlg.showModal(), 2) << how;
        if (how == AfterSave) {
            EXPECT_EQ(out->getSampleCount(), study->signal->getSampleCount());
        } else {
            EXPECT_TRUE(visible) << how;
            EXPECT_EQ(out->getSampleCount(), 3 * 4096) << how;
        }
        db.closeStudy(study);
    }
}

// Enter goes on as "Continuar" does, from the preview too; a two-channel
// recording shows no controls of a third channel.
TEST_F(PreProcessDialogTest, EnterContinuesAndOnlyTheRecordingsChannelsHaveControls)
{
    THolterStudy* study = newStudy(250, 40.0);
    ASSERT_EQ(study->signal->channelCount, 2);
    auto out = scratch();
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(out.get());
    whenShown([&] {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            const bool present = c < 2;
            EXPECT_EQ(dlg.checkInvert[c]->isVisible(), present);
            EXPECT_EQ(dlg.checkClear[c]->isVisible(), present);
            EXPECT_EQ(dlg.trackAmplify[c]->isVisible(), present);
            EXPECT_EQ(dlg.lbAmplify[c]->isVisible(), present);
        }
        dlg.ecgDisplay->setFocus();
        QTest::keyClick(dlg.ecgDisplay, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.showModal(), 5);
    EXPECT_EQ(out->getSampleCount(), 0);
    db.closeStudy(study);
}

TEST_F(PreProcessDialogTest, ARecordingShorterThanABlockIsSavedWhole)
{
    THolterStudy* study = newStudy(250, 10.0); // 2500 samples, no whole block
    auto out = scratch();
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(out.get());
    bool saveOffered = false;
    whenShown([&] {
        saveOffered = dlg.btStart->isEnabled();
        clickSaveAndWait(dlg);
        dlg.btContinue->click();
    });
    EXPECT_EQ(dlg.showModal(), 1);
    EXPECT_TRUE(saveOffered);
    ASSERT_EQ(out->getSampleCount(), 2500);
    // Unchanged settings: the copy is the recording.
    for (int c = 0; c < 2; ++c)
        for (int i : {0, 1234, 2499})
            EXPECT_EQ(out->getSample(c, i), study->signal->getSample(c, i)) << c << " " << i;
    db.closeStudy(study);
}

TEST_F(PreProcessDialogTest, WriteErrorIsShownAndGivesCancel)
{
    THolterStudy* study = newStudy(250, 60.0);
    FailingOutput out;
    TFormPreProcess dlg(&settings);
    dlg.setStudy(study);
    dlg.setOutputSignal(&out);
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), 2);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"No se pudo escribir el archivo"});
    db.closeStudy(study);
}

TEST_F(PreProcessDialogTest, NotchChoiceIsReadAndStored)
{
    testApp();
    struct Case {
        const char* stored; // null: absent
        bool is50, is60;
        const char* written;
    };
    const Case cases[] = {
        {"50hz", true, false, "50hz"},
        {"60hz", false, true, "60hz"},
        {"other", false, false, ""},
        {nullptr, true, false, "50hz"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            settings.setValue("FormPreProcess/NotchFilter", c.stored);
        else
            settings.remove("FormPreProcess/NotchFilter");
        {
            TFormPreProcess dlg(&settings);
            EXPECT_EQ(dlg.rbNotch50hz->isChecked(), c.is50) << (c.stored ? c.stored : "absent");
            EXPECT_EQ(dlg.rbNotch60hz->isChecked(), c.is60) << (c.stored ? c.stored : "absent");
        }
        holter::Settings reread(settings.path());
        EXPECT_EQ(reread.value("FormPreProcess/NotchFilter"), c.written);
    }
}

TEST_F(PreProcessDialogTest, TextsGoThroughTheCatalog)
{
    testApp();
    holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    holter::i18n::setLanguage("en");
    {
        TFormPreProcess dlg(nullptr);
        EXPECT_EQ(dlg.checkInvert[0]->text().toStdString(), "Channel 1");
        EXPECT_EQ(dlg.checkDenoise->text().toStdString(), "Filter signal");
    }
    holter::i18n::setLanguage("es");
}

// A copy with every channel of the recording blanked would replace the
// patient's ECG by flat lines: "Guardar" is not offered for it.
TEST_F(PreProcessDialogTest, NoSaveWithEveryChannelBlanked)
{
    struct Case {
        int channels;
        std::vector<int> cleared;
        bool offered;
    };
    const Case cases[] = {
        {1, {0}, false}, {1, {}, true},      {2, {0, 1}, false},
        {2, {1}, true},  {3, {0, 1, 2}, false}, {4, {0, 1, 2}, true}, // the fourth passes unchanged
    };
    for (const Case& k : cases) {
        std::string frames(static_cast<size_t>(2 * 4096 * k.channels), '\0');
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<char>(i % 40);
        THolterStudy* study = newStudyWithFrames(db, 250, k.channels, frames);
        TRawFileSignal<signed char> out((dir.path() / ("s" + std::to_string(k.channels))).string(), k.channels, 250,
                                        4096, 1);
        TFormPreProcess dlg(&settings);
        dlg.setStudy(study);
        dlg.setOutputSignal(&out);
        bool offered = true, offeredAgain = false;
        whenShown([&] {
            for (int c : k.cleared)
                dlg.checkClear[c]->setChecked(true);
            offered = dlg.btStart->isEnabled();
            if (!offered) {
                // Keeping any one channel offers it again.
                dlg.checkClear[0]->setChecked(false);
                offeredAgain = dlg.btStart->isEnabled();
                dlg.checkClear[0]->setChecked(true);
            }
            clickSaveAndWait(dlg);
            dlg.btContinue->click();
        });
        const int result = dlg.showModal();
        EXPECT_EQ(offered, k.offered) << k.channels << " " << k.cleared.size();
        EXPECT_EQ(result, k.offered ? 1 : 5) << k.channels << " " << k.cleared.size();
        EXPECT_EQ(out.getSampleCount(), k.offered ? 2 * 4096 : 0);
        EXPECT_EQ(offeredAgain, !k.offered) << k.channels;
        db.closeStudy(study);
    }
}

// A second "Guardar" reaching the dialog through the event loop while the
// save runs, or after it, never appends a second copy.
TEST_F(PreProcessDialogTest, SecondSaveNeverAppendsAgain)
{
    for (bool whileSaving : {true, false}) {
        THolterStudy* study = newStudy(250, 60.0);
        auto out = scratch();
        TFormPreProcess dlg(&settings);
        dlg.setStudy(study);
        dlg.setOutputSignal(out.get());
        bool again = false;
        dlg.onSaveStep = [&](int) {
            if (whileSaving && !again) {
                again = true;
                emit dlg.btStart->clicked();
            }
        };
        whenShown([&] {
            clickSaveAndWait(dlg);
            if (!whileSaving)
                emit dlg.btStart->clicked();
            dlg.btContinue->click();
        });
        EXPECT_EQ(dlg.showModal(), 1) << whileSaving;
        EXPECT_EQ(out->getSampleCount(), study->signal->getSampleCount()) << whileSaving;
        db.closeStudy(study);
    }
}

} // namespace
