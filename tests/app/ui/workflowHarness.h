#pragma once
// A stand-in for the main window of the workflow tests: an MDI area, the
// progress panel, a copy of the fixture database as the global database,
// scripted prompts, and the workflow with fake dialogs that tests set.
#include "app/ui/analysisProgress.h"
#include "app/ui/studyWorkflow.h"
#include "model/beat.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/studyFixture.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <filesystem>
#include <functional>
#include <memory>

struct WorkflowHarness {
    // What the fake dialogs answer; tests set them.
    struct Dialogs {
        std::function<ModalResult(int& studyId)> openStudy;
        std::function<ModalResult(THolterStudy* study, TSignal* output)> preProcess;
        std::function<ModalResult(THolterStudy* study)> process;
    };
    struct Processing : IProcessingDialogs {
        Dialogs& dialogs;
        explicit Processing(Dialogs& d) : dialogs(d) {}
        ModalResult preProcess(THolterStudy* s, TSignal* out) override { return dialogs.preProcess(s, out); }
        ModalResult process(THolterStudy* s) override { return dialogs.process(s); }
    };

    WorkflowHarness()
    {
        testApp();
        fixture::copyStudyDatabase(dir.path());
        db = std::make_unique<TRawFileHolterDatabase>(dir.path() / "HOLTER.DB", dir.path() / "settings.ini");
        services = std::make_unique<testsupport::StudyWindowServices>(*db, dir.path() / "user.ini");
        main.resize(1000, 700);
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        panel = new QFrame(&main);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAutoFillBackground(true);
        panel->setFixedSize(201, 47);
        bar = new QProgressBar(panel);
        bar->setGeometry(8, 24, 185, 16);
        panel->hide();
        dialogs.openStudy = [this](int& id) {
            id = chosen;
            return chosenResult;
        };
        workflow = std::make_unique<holter::TStudyWorkflow>(
            *db, windows(), *area, &main,
            holter::WorkflowDialogs{[this](int& id) { return dialogs.openStudy(id); },
                                    std::make_unique<Processing>(dialogs)},
            [this](THolterStudy* s) {
                ++updates;
                holter::updateStudyResults(main, *panel, *bar, *s);
            });
    }
    ~WorkflowHarness()
    {
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workflow.reset();
    }

    // What the study windows are opened with.
    std::function<TStudyWindowContext()> windows()
    {
        return [this] { return services->context; };
    }
    // Study windows still up (closed ones wait for deletion).
    int windowCount() const
    {
        int n = 0;
        for (QMdiSubWindow* w : area->subWindowList())
            n += !w->isHidden();
        return n;
    }
    int storedStatus(int id)
    {
        StudyData s;
        for (bool f = db->firstStudy(s); f; f = db->nextStudy(s))
            if (s.id == id)
                return s.status;
        return -1;
    }
    // ECG files of the database folder: studies and scratch copies.
    int ecgFiles() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "HOLTER.DB"))
            n += e.path().extension() == ".ecg";
        return n;
    }

    ScopedTypeLabels labels;
    ScriptedMessages messages;
    TempDir dir;
    std::unique_ptr<TRawFileHolterDatabase> db;
    std::unique_ptr<testsupport::StudyWindowServices> services;
    QMainWindow main;
    QMdiArea* area = nullptr;
    QFrame* panel = nullptr;
    QProgressBar* bar = nullptr;
    Dialogs dialogs;
    int chosen = fixture::kProcessedStudy;
    ModalResult chosenResult = mrOk;
    int updates = 0;
    std::unique_ptr<holter::TStudyWorkflow> workflow;
};
