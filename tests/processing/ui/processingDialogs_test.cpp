#include "processing/ui/processingDialogs.h"

#include "model/beat.h"
#include "platform/settings.h"
#include "processing/ui/dialogFixture.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

struct ProcessingDialogsTest : DialogTest {
    holter::Settings settings{dir.path() / "ui.ini"};
    TProcessingDialogs dialogs{&settings, nullptr};

    template <class Dialog>
    static Dialog* shown()
    {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        EXPECT_NE(d, nullptr);
        return d;
    }
};

// The imports' road through both dialogs, each made for its showing: the
// corrected copy lands in the output, the noise filter choice is kept in the
// settings, and the run fills the study.
TEST_F(ProcessingDialogsTest, RunsBothDialogs)
{
    THolterStudy* study = newStudy(250, 60.0);
    TRawFileSignal<signed char> out((dir.path() / "scratch.ecg").string(), 2, 250, 4096, 1);
    whenShown([&] {
        auto* pre = shown<TFormPreProcess>();
        ASSERT_NE(pre, nullptr);
        pre->rbNotch60hz->setChecked(true);
        // The save runs on its own thread; the dialog goes on once it ends.
        pre->btStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pre->isSaving(); }, 120000));
        pre->btContinue->click();
    });
    EXPECT_EQ(dialogs.preProcess(study, &out), 1);
    EXPECT_EQ(out.getSampleCount(), study->signal->getSampleCount());
    EXPECT_EQ(settings.value("FormPreProcess/NotchFilter"), "60hz");

    whenShown([&] {
        auto* process = shown<TFormProcess>();
        ASSERT_NE(process, nullptr);
        process->btStart->click();
    });
    EXPECT_EQ(dialogs.process(study), 1);
    EXPECT_GT(study->beats->getCount(), 0);
    EXPECT_TRUE(messages.texts.empty());
    db.closeStudy(study);
}

} // namespace
