#include "model/studyHandle.h"
#include "processing/processingTail.h"
#include "support/acquiredStudy.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kNotCompleted = "El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ";
const std::string kGoOnQuestion =
    "El procesamiento no fue completado. Puede reprocesar el ECG en otro momento, o bien continuar con el "
    "análisis incompleto.\n¿Desea proseguir el estudio con el análisis de latidos incompleto?";

struct Prompts : IProcessingPrompts {
    void showMessage(const std::string& text) override { shown.push_back(text); }
    bool confirm(const std::string& text) override
    {
        shown.push_back(text);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> shown;
};

// Pre-processing goes on without a copy; the processing answers as scripted.
struct Dialogs : IProcessingDialogs {
    ModalResult preProcess(THolterStudy*, TSignal*) override { return mrContinue; }
    ModalResult process(THolterStudy* study) override
    {
        if (onProcess)
            onProcess(*study);
        return result;
    }
    ModalResult result = mrCancel;
    std::function<void(THolterStudy&)> onProcess;
};

// A processing dialog answering Cancel: after a run that found beats the
// user may go on with them; closed before any run (or stopped before the
// first beat) there is nothing to go on with, and the study stays acquired.
// A run the user chose not to go on with once left its beats and classes,
// which the next opening kept aside as a processing and warned of: now
// nothing of it stays, and no opening tells anything.
TEST(ProcessingTail, ACancelledProcessingGoesOnOnlyWithBeatsFound)
{
    struct Case {
        const char* name;
        int beats;
        bool answer;
        TProcessingTail::Outcome outcome;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"closed before a run, Enter on any question", 0, true, TProcessingTail::Stopped, {kNotCompleted}},
        {"stopped with beats, go on", 5, true, TProcessingTail::Processed, {kGoOnQuestion}},
        {"stopped with beats, stop", 5, false, TProcessingTail::Stopped, {kGoOnQuestion}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScopedTypeLabels labels;
        TempDir dir;
        TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
        TStudyHandle study(db, newAcquiredStudy(db, 250, 20.0));
        const int id = study->id;
        db.saveStudy(study.get());
        Dialogs dialogs;
        dialogs.onProcess = [&](THolterStudy& s) { addBeatsInClasses(s, k.beats, 1); };
        Prompts prompts;
        prompts.answer = k.answer;

        TProcessingTail tail(db, dialogs, prompts);
        EXPECT_EQ(tail.run(study), k.outcome);
        EXPECT_EQ(prompts.shown, k.shown);
        study.close();
        StudyData record;
        ASSERT_TRUE(db.firstStudy(record));
        EXPECT_EQ(record.id, id);
        EXPECT_EQ(record.status, k.outcome == TProcessingTail::Processed ? PROCESSED_STUDY : ACQUIRED_STUDY);
        THolterStudy* reopened = db.openStudy(id);
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->damagedFiles.empty());
        db.closeStudy(reopened);
        for (const auto& entry : std::filesystem::directory_iterator(db.getFolder()))
            EXPECT_FALSE(entry.path().string().find(".bad") != std::string::npos) << entry.path();
    }
}

} // namespace
