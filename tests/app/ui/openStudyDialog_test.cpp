#include "workflowHarness.h"

#include "app/ui/fOpenStudy.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "processing/ui/processingDialogs.h"
#include "support/modalDriver.h"
#include "support/shots.h"
#include "views/ui/ChildWin.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Answer = holter::IUserMessages::Answer;

namespace {

QTreeWidgetItem* rowOf(TFormOpenStudy& d, int id)
{
    for (int i = 0; i < d.listStudies->topLevelItemCount(); ++i)
        if (d.listStudies->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
            return d.listStudies->topLevelItem(i);
    return nullptr;
}

void choose(TFormOpenStudy& d, int id)
{
    QTreeWidgetItem* item = rowOf(d, id);
    ASSERT_NE(item, nullptr);
    d.listStudies->setCurrentItem(item);
}

} // namespace

TEST(OpenStudyDialog, ListsChoosesAndRefusesAStudyAlreadyOpen)
{
    WorkflowHarness h;
    TFormOpenStudy dialog(h.db.get(), 0, nullptr, &h.main);
    ModalDriver driver;
    std::vector<int> listed;

    // An empty choice: OK disabled; a study open in a window is refused and
    // the dialog stays; another one closes it.
    THolterStudy* open = h.db->openStudy(fixture::kProcessedStudy);
    driver.then([&](QWidget&) {
        for (int i = 0; i < dialog.listStudies->topLevelItemCount(); ++i)
            listed.push_back(dialog.listStudies->topLevelItem(i)->text(0).toInt());
        // The first row is chosen: Enter opens it (refused, it is open).
        EXPECT_TRUE(rowOf(dialog, fixture::kProcessedStudy)->isSelected());
        EXPECT_TRUE(dialog.btOK->isEnabled());
        QTest::keyClick(dialog.listStudies, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.listStudies->clearSelection();
        EXPECT_FALSE(dialog.btOK->isEnabled());
        emit dialog.listStudies->itemDoubleClicked(nullptr, 0);
        EXPECT_TRUE(dialog.isVisible());
        choose(dialog, fixture::kAcquiredStudy);
        // Sorted by date, newest first, for a look.
        dialog.listStudiesColumnClick(3);
        EXPECT_EQ(dialog.listStudies->topLevelItem(0)->text(0).toInt(), fixture::kAcquiredStudy);
        EXPECT_TRUE(rowOf(dialog, fixture::kAcquiredStudy)->isSelected());
        testsupport::saveShot(dialog, QStringLiteral("FormOpenStudy"));
        dialog.btOK->click();
    });
    EXPECT_EQ(dialog.showModal(), 1);
    EXPECT_EQ(dialog.studyId, fixture::kAcquiredStudy);
    EXPECT_EQ(listed, (std::vector<int>{fixture::kProcessedStudy, fixture::kAcquiredStudy}));
    EXPECT_EQ(h.messages.texts,
              (std::vector<std::string>{"El estudio seleccionado ya se encuentra abierto en edición"}));
    h.db->closeStudy(open);

    // Made again with the study chosen last time: it is chosen again; Esc
    // answers Cancel.
    int organizer = 0;
    TFormOpenStudy again(h.db.get(), dialog.studyId, [&] { ++organizer; }, &h.main);
    driver.then([&](QWidget&) {
        EXPECT_EQ(again.studyId, 0);
        EXPECT_TRUE(rowOf(again, fixture::kAcquiredStudy)->isSelected());
        EXPECT_EQ(again.listStudies->currentItem(), rowOf(again, fixture::kAcquiredStudy));
        EXPECT_EQ(again.sort.column, 0);
        EXPECT_EQ(again.sort.direction, 1);
        EXPECT_EQ(again.listStudies->topLevelItem(0)->text(0).toInt(), fixture::kProcessedStudy);
        again.listStudiesColumnClick(0);
        EXPECT_EQ(again.sort.direction, -1);
        again.btOrganizer->click();
        // Refilled in the database's order, the sort state kept.
        EXPECT_EQ(organizer, 1);
        EXPECT_EQ(again.listStudies->topLevelItem(0)->text(0).toInt(), fixture::kProcessedStudy);
        EXPECT_EQ(again.sort.direction, -1);
        again.reject();
    });
    EXPECT_EQ(again.showModal(), 2);
    EXPECT_EQ(driver.pending(), 0u);
}

// The whole road with the real dialogs: "Abrir estudio", the acquired
// study, pre-processing continued without saving, processing run to its
// end, the study window.
TEST(OpenStudyDialog, AcquiredStudyThroughTheRealDialogsToItsWindow)
{
    WorkflowHarness h;
    TFormOpenStudy open(h.db.get(), 0, nullptr, &h.main);
    h.workflow = std::make_unique<holter::TStudyWorkflow>(
        *h.db, h.windows(), *h.area, &h.main,
        holter::WorkflowDialogs{[&](int& id) {
                                    const ModalResult r = open.showModal();
                                    id = open.studyId;
                                    return r;
                                },
                                std::make_unique<TProcessingDialogs>(nullptr, &h.main)},
        [&](THolterStudy* s) { holter::updateStudyResults(h.main, *h.panel, *h.bar, *s); });
    h.main.show();
    h.messages.answers = {Answer::Yes};

    ModalDriver driver;
    std::vector<std::string> seen;
    driver.then([&](QWidget& m) {
        seen.push_back(m.metaObject()->className());
        choose(open, fixture::kAcquiredStudy);
        open.btOK->click();
    });
    driver.then([&](QWidget& m) {
        seen.push_back(m.metaObject()->className());
        if (auto* pre = qobject_cast<TFormPreProcess*>(&m))
            pre->btContinue->click();
    });
    driver.then([&](QWidget& m) {
        seen.push_back(m.metaObject()->className());
        if (auto* process = qobject_cast<TFormProcess*>(&m))
            process->btStart->click();
    });
    h.workflow->FileOpenExecute();

    EXPECT_EQ(seen, (std::vector<std::string>{"TFormOpenStudy", "TFormPreProcess", "TFormProcess"}));
    EXPECT_EQ(driver.pending(), 0u);
    QMdiSubWindow* sub = h.area->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    TMDIChild* w = holter::TStudyWorkflow::studyWindowOf(sub);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->study->status, 2);
    EXPECT_GT(w->study->beats->getCount(), 150);
    EXPECT_TRUE(w->study->resultsCurrent);
    EXPECT_EQ(h.storedStatus(fixture::kAcquiredStudy), 2);
    EXPECT_TRUE(sub->windowTitle().startsWith(QStringLiteral("Estudio: Juan Pérez - ")));
}
