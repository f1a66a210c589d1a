#pragma once
// The real acquisition dialog filling a new three-channel study of a database
// in a temporary folder, prompts scripted: run() shows it on a source,
// presses Iniciar once it shows (unless told not to) and then runs the
// test's script inside the dialog's loop.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "recorders/ui/fAcquire.h"
#include "support/acquiredStudy.h"
#include "support/fileBytes.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

class AcquireDialogTest : public ::testing::Test {
protected:
    AcquireDialogTest() { testApp(); }
    ~AcquireDialogTest() override { closeStudy(); }

    // A new study at `rate` samples a second, the dialog's target.
    void newStudy(int rate)
    {
        closeStudy();
        study = newStudyWithFrames(db, rate, 3, "");
        dialog.setStudy(study);
    }
    int run(TSource& source, std::function<void()> script = {}, bool start = true)
    {
        dialog.setSource(&source);
        QTimer::singleShot(0, [this, script, start] {
            if (start)
                dialog.btStart->click();
            if (script)
                script();
        });
        return dialog.run();
    }
    // The bytes of the study's ECG file after its header.
    std::string stored()
    {
        return readBytes(study->signal->getPath()).substr(static_cast<size_t>(study->signal->getHeaderSize()));
    }

    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages messages;
    THolterStudy* study = nullptr;
    TFormAcquire dialog;

private:
    void closeStudy()
    {
        if (study)
            db.closeStudy(study);
        study = nullptr;
    }
};

} // namespace testsupport
