#include "processing/ui/processingDialogs.h"

#include "model/beat.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "processing/ui/dialogFixture.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"

#include <QPushButton>
#include <QTest>

namespace {

struct ProcessingDialogsTest : DialogTest {
    holter::Settings settings{dir.path() / "ui.ini"};
    TFormPreProcess preProcess{&settings};
    TFormProcess process;
    TProcessingDialogs dialogs{preProcess, process};
};

// The imports' road through both dialogs: the corrected copy lands in the
// output, the run fills the study, and neither dialog keeps the study after.
TEST_F(ProcessingDialogsTest, RunsBothDialogsAndLetsGoOfTheStudy)
{
    THolterStudy* study = newStudy(250, 60.0);
    TRawFileSignal<signed char> out((dir.path() / "scratch.ecg").string(), 2, 250, 4096, 1);
    whenShown([&] {
        // The save runs on its own thread; the dialog goes on once it ends.
        preProcess.btStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preProcess.isSaving(); }, 120000));
        preProcess.btContinue->click();
    });
    EXPECT_EQ(dialogs.preProcess(study, &out), 1);
    EXPECT_EQ(out.getSampleCount(), study->signal->getSampleCount());

    whenShown([&] { process.btStart->click(); });
    EXPECT_EQ(dialogs.process(study), 1);
    EXPECT_GT(study->beats->getCount(), 0);
    EXPECT_TRUE(messages.texts.empty());

    EXPECT_THROW(preProcess.showModal(), holter::DialogError);
    EXPECT_THROW(process.showModal(), holter::DialogError);
    db.closeStudy(study);
}

} // namespace
