#pragma once
// The road a technician takes, on the real workstation started in a
// temporary folder: a recording file imported through "Importar", studies
// opened through "Abrir estudio", every dialog operated by a modal driver and
// every file picked through the scripted prompts.
#include "app/ui/shellFixture.h"

#include "app/ui/fOpenStudy.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fImport.h"
#include "support/modalDriver.h"
#include "views/ui/ChildWin.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct RoadTest : ShellTest {
    using Answer = holter::IUserMessages::Answer;

    std::filesystem::path recordings = dir.path() / "grabaciones";

    TMainForm& startShown()
    {
        std::filesystem::create_directories(recordings);
        return ShellTest::startShown();
    }

    static TMDIChild* active(TMainForm& w) { return holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow()); }

    std::vector<StudyData> storedStudies() const
    {
        std::vector<StudyData> out;
        StudyData s;
        for (bool f = database().firstStudy(s); f; f = database().nextStudy(s))
            out.push_back(s);
        return out;
    }
    int storedStatus(int id) const
    {
        for (const StudyData& s : storedStudies())
            if (s.id == id)
                return s.status;
        return -1;
    }
    int patientCount() const
    {
        int n = 0;
        PatientData p;
        for (bool f = database().firstPatient(p); f; f = database().nextPatient(p))
            ++n;
        return n;
    }

    // A dialog other than the one expected: failed, and closed so that the
    // road goes on.
    static void refuse(QWidget& modal, const char* expected)
    {
        ADD_FAILURE() << "expected the " << expected << " dialog, got " << modal.objectName().toStdString();
        if (auto* d = qobject_cast<QDialog*>(&modal))
            d->reject();
        else
            modal.close();
    }

    // The menu an action sits in ("I&mportar", ...); empty when in none.
    static QString menuOf(TMainForm& w, QAction* action)
    {
        for (QMenu* m : w.findChildren<QMenu*>())
            if (m->actions().contains(action))
                return m->title();
        return {};
    }

    // "Importar › Grabaciones de Mirovanta Holter 3": the recordings folder
    // picked with "Buscar archivos en...", the file's row imported, the
    // acquisition started as it shows, and the question to process now
    // answered `processNow`. The outcome of the import, or -1 when the file
    // was not listed.
    int importRecording(TMainForm& w, const QString& fileName, Answer processNow)
    {
        prompts.paths.push_back(QString::fromStdString(recordings.string()));
        prompts.answers.push_back(processNow);
        int outcome = -1;
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto* d = dynamic_cast<TFormImport*>(&modal);
            if (!d)
                return refuse(modal, "import");
            d->btSearch->click();
            const auto found = d->fileList->findItems(fileName, Qt::MatchExactly, 0);
            if (found.size() == 1) {
                d->fileList->setCurrentItem(found.front());
                // The acquisition opens inside the import: a driver of its own.
                ModalDriver acquisition;
                acquisition.then([](QWidget& m) {
                    if (auto* a = dynamic_cast<TFormAcquire*>(&m))
                        a->btStart->click();
                    else
                        refuse(m, "acquisition");
                });
                d->btImport->click();
                outcome = d->lastOutcome;
            }
            d->btClose->click();
        });
        idle(w);
        EXPECT_EQ(menuOf(w, w.FileImport), QStringLiteral("I&mportar"));
        w.FileImport->trigger();
        EXPECT_EQ(driver.pending(), 0u);
        return outcome;
    }

    // "Abrir estudio" (Ctrl+A) on the study numbered `id`; `then` adds the
    // steps of the dialogs that follow it.
    void openStudy(TMainForm& w, int id, const std::function<void(ModalDriver&)>& then = {})
    {
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto* d = dynamic_cast<TFormOpenStudy*>(&modal);
            if (!d)
                return refuse(modal, "open-study");
            for (int i = 0; i < d->listStudies->topLevelItemCount(); ++i)
                if (d->listStudies->topLevelItem(i)->text(0).toInt() == id)
                    d->listStudies->setCurrentItem(d->listStudies->topLevelItem(i));
            listed = d->listStudies->currentItem() ? d->listStudies->currentItem()->text(4) : QString();
            d->btOK->click();
        });
        if (then)
            then(driver);
        idle(w);
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(driver.pending(), 0u);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The state column of the row last chosen in "Abrir estudio".
    QString listed;

    // The steps of pre-processing answered "continue without saving" (5)
    // and processing run to its end.
    static void processToTheEnd(ModalDriver& driver)
    {
        driver.then([](QWidget& modal) {
            if (auto* d = dynamic_cast<TFormPreProcess*>(&modal))
                d->btContinue->click();
            else
                refuse(modal, "pre-processing");
        });
        driver.then([](QWidget& modal) {
            if (auto* d = dynamic_cast<TFormProcess*>(&modal))
                d->btStart->click();
            else
                refuse(modal, "processing");
        });
    }
};

// Seconds since it was made, for the road's timings.
struct Stopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void lap(const char* what)
    {
        std::fprintf(stderr, "[road] %-32s %6.1f s\n", what, seconds());
    }
};
