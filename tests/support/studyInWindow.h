#pragma once
// The processed study of the shared fixture opened for a study window, the
// way the workstation opens one: each test on its own copy of the database,
// with user settings of its own. The study is opened in SetUp; openWindow()
// puts it in a window; whatever is still open is closed after the test.
#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/studyHandle.h"
#include "support/qtApp.h"
#include "support/studyFixture.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/ui/ChildWin.h"

#include <QApplication>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

class StudyInWindowTest : public ::testing::Test {
protected:
    enum class Analyses {
        None,       // the window reads no analysis
        Registered, // registered as on opening, results as stored
        Updated,    // registered and run again, as after a change
    };

    void SetUp() override
    {
        testApp();
        paths = fixture::copyStudyDatabase(dir.path());
        openDatabase();
        openStudy();
    }
    void TearDown() override
    {
        closeWindow();
        if (study && db && db->isStudyOpen(fixture::kProcessedStudy))
            db->closeStudy(study);
        study = nullptr;
    }

    // The database (and the services on it) opened afresh on the copy, as a
    // workstation started again finds it.
    void openDatabase()
    {
        services.reset();
        study = nullptr; // the database closes what it still holds
        db.reset();
        db = std::make_unique<TRawFileHolterDatabase>(paths.folder, paths.settings);
        services = std::make_unique<StudyWindowServices>(*db, dir.path() / "user.ini");
    }
    void openStudy()
    {
        study = db->openStudy(fixture::kProcessedStudy);
        ASSERT_NE(study, nullptr);
    }
    // A window bound to the study, shown, on `view` when one is named; the
    // study is opened again when a closed window took it.
    TMDIChild& openWindow(Analyses analyses = Analyses::Updated, QSize size = QSize(1100, 700),
                          const std::string& view = {})
    {
        if (!study)
            openStudy();
        window = std::make_unique<TMDIChild>(services->context);
        TStudyHandle held(*db, study);
        if (analyses != Analyses::None)
            attachAnalyses(held, *db);
        if (analyses == Analyses::Updated)
            holter::updateResults(*study, nullptr);
        window->setStudy(std::move(held));
        window->resize(size);
        window->show();
        window->activateWindow();
        if (!view.empty())
            window->showView(view);
        QApplication::processEvents();
        return *window;
    }
    // Closes the window as a user does, which closes the study.
    void closeWindow()
    {
        if (window)
            window->close();
        window.reset();
        if (study && !db->isStudyOpen(fixture::kProcessedStudy))
            study = nullptr;
    }

    ScopedTypeLabels labels;
    TempDir dir;
    fixture::StudyDatabase paths;
    std::unique_ptr<TRawFileHolterDatabase> db;
    std::unique_ptr<StudyWindowServices> services;
    THolterStudy* study = nullptr;
    std::unique_ptr<TMDIChild> window;
};

} // namespace testsupport
