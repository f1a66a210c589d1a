#include "workflowHarness.h"

#include "app/ui/studyActions.h"
#include "views/ui/ChildWin.h"

#include <QAction>

#include <gtest/gtest.h>

using holter::TStudyActions;
using holter::ViewEntry;

namespace {

// The view actions as the main window has them, with their rules run by
// hand the way the idle update runs them.
struct ActionsHarness : WorkflowHarness {
    ActionsHarness()
    {
        actions = std::make_unique<TStudyActions>(
            *area,
            [this](THolterStudy* s) {
                ++recomputed;
                holter::updateStudyResults(main, *panel, *bar, *s);
            },
            [this] { return autoOn; });
        for (const ViewEntry& spec : holter::viewTable()) {
            auto* a = new QAction(QString::fromLatin1(spec.action), &main);
            a->setCheckable(true);
            views.push_back(a);
        }
        updateResults = new QAction(&main);
        next = new QAction(&main);
    }
    void idle()
    {
        const auto& specs = holter::viewTable();
        for (size_t i = 0; i < specs.size(); ++i)
            actions->viewUpdate(specs[i], views[i]);
        actions->StudyUpdateResultsUpdate(updateResults);
        actions->withStudyWindowUpdate(next);
    }
    // Triggers a view action as the action list does: rule, then effect.
    void press(const char* view)
    {
        const auto& specs = holter::viewTable();
        for (size_t i = 0; i < specs.size(); ++i)
            if (std::string_view(specs[i].name) == view) {
                actions->viewUpdate(specs[i], views[i]);
                if (views[i]->isEnabled())
                    actions->viewExecute(specs[i], views[i]);
            }
    }
    QAction* view(const char* name)
    {
        const auto& specs = holter::viewTable();
        for (size_t i = 0; i < specs.size(); ++i)
            if (std::string_view(specs[i].name) == name)
                return views[i];
        return nullptr;
    }
    TMDIChild* open()
    {
        workflow->FileOpenExecute();
        recomputed = 0;
        return actions->activeStudyWindow();
    }

    std::unique_ptr<TStudyActions> actions;
    std::vector<QAction*> views;
    QAction* updateResults = nullptr;
    QAction* next = nullptr;
    bool autoOn = true;
    int recomputed = 0;
};

} // namespace

TEST(StudyActions, WithoutAStudyWindowEverythingIsOff)
{
    ActionsHarness h;
    for (QAction* a : h.views)
        a->setChecked(true);
    h.idle();
    for (QAction* a : h.views) {
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    }
    EXPECT_FALSE(h.updateResults->isEnabled());
    EXPECT_FALSE(h.next->isEnabled());
    // The effects do nothing.
    h.actions->ActionNextViewExecute();
    h.actions->FileSaveReportExecute();
    h.actions->StudyUpdateResultsExecute();
    h.actions->FileCloseExecute();
    EXPECT_EQ(h.recomputed, 0);
}

TEST(StudyActions, StaleResultsAreRecomputedOnceWhereTheRulesSay)
{
    ActionsHarness h;
    TMDIChild* w = h.open();
    ASSERT_NE(w, nullptr);
    h.idle();
    EXPECT_TRUE(h.view("ecg")->isChecked());
    EXPECT_TRUE(h.view("data")->isChecked());
    EXPECT_FALSE(h.updateResults->isEnabled());

    // A beat edit makes them stale: F5 offered.
    w->study->deleteBeat(10);
    h.idle();
    EXPECT_TRUE(h.updateResults->isEnabled());

    // Views that need no results recompute nothing.
    h.press("classification");
    h.idle();
    EXPECT_TRUE(h.view("classification")->isChecked());
    EXPECT_EQ(h.recomputed, 0);

    // Automatic updating off: the graphics view shows stale results.
    h.autoOn = false;
    h.press("graphics");
    h.idle();
    h.idle();
    EXPECT_TRUE(h.view("graphics")->isChecked());
    EXPECT_FALSE(h.view("classification")->isChecked());
    EXPECT_EQ(h.recomputed, 0);
    h.actions->StudyUpdateResultsExecute();
    EXPECT_EQ(h.recomputed, 1);
    h.idle();
    EXPECT_FALSE(h.updateResults->isEnabled());

    // On: once, as the view turns visible, and not again.
    h.autoOn = true;
    w->study->deleteBeat(20);
    h.press("tables");
    h.idle();
    h.idle();
    EXPECT_EQ(h.recomputed, 2);
    EXPECT_TRUE(w->study->resultsCurrent);

    // The rules only enable and check: a view the window shows by itself
    // recomputes nothing, whether a rule runs or not.
    w->study->deleteBeat(30);
    w->showView("qt");
    h.idle();
    EXPECT_TRUE(h.view("qt")->isChecked());
    EXPECT_EQ(h.recomputed, 2);
    // Cycling onto a view that needs results is showing it.
    h.actions->ActionPreviousViewExecute();
    EXPECT_TRUE(w->isViewVisible("hrv"));
    EXPECT_EQ(h.recomputed, 3);

    // The report is brought up to date before it shows, whatever the setting.
    h.autoOn = false;
    w->study->deleteBeat(40);
    h.press("report");
    EXPECT_EQ(h.recomputed, 4);
    EXPECT_TRUE(w->isViewVisible("report"));
}

TEST(StudyActions, TogglesCycleAndTheReportCommands)
{
    ActionsHarness h;
    TMDIChild* w = h.open();
    ASSERT_NE(w, nullptr);

    // A toggle pressed while its view is visible hides it; no view comes back.
    h.press("events");
    h.press("conclusion");
    h.idle();
    h.press("conclusion");
    for (holter::View v : holter::viewCycle())
        EXPECT_FALSE(w->isViewVisible(v)) << holter::viewName(v);
    h.press("ecg");
    EXPECT_FALSE(w->isViewVisible("ecg"));
    h.idle();
    h.press("ecg");
    EXPECT_TRUE(w->isViewVisible("ecg"));

    // Next from "qt" leaves no main view; next again starts the cycle.
    h.press("qt");
    h.actions->ActionNextViewExecute();
    for (holter::View v : holter::viewCycle())
        EXPECT_FALSE(w->isViewVisible(v)) << holter::viewName(v);
    h.actions->ActionNextViewExecute();
    EXPECT_TRUE(w->isViewVisible("compressedEcg"));
    h.actions->ActionPreviousViewExecute();
    EXPECT_FALSE(w->isViewVisible("compressedEcg"));
    h.actions->ActionPreviousViewExecute();
    EXPECT_TRUE(w->isViewVisible("qt"));

    // Saving the report from the graphics view recomputes stale results for
    // the report it generates, and leaves the graphics view shown.
    h.press("graphics");
    w->study->deleteBeat(5);
    h.autoOn = false;
    h.actions->FileSaveReportExecute();
    EXPECT_EQ(h.recomputed, 1);
    EXPECT_FALSE(w->isViewVisible("report"));
    EXPECT_TRUE(w->isViewVisible("graphics"));
    // With the report shown, next shows the first view of the cycle.
    h.press("report");
    h.actions->ActionNextViewExecute();
    EXPECT_TRUE(w->isViewVisible("compressedEcg"));

    // Closing the active window closes its study.
    h.actions->FileCloseExecute();
    EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
    h.idle();
    EXPECT_FALSE(h.next->isEnabled());
}

// With two study windows, the toggles show the active window's views, and
// follow each change of window; a restored window keeps a size to work in.
TEST(StudyActions, TogglesShowTheActiveWindowsViews)
{
    ActionsHarness h;
    h.main.show();
    TMDIChild* first = h.open();
    ASSERT_NE(first, nullptr);
    QMdiSubWindow* firstSub = h.area->currentSubWindow();
    h.dialogs.preProcess = [](THolterStudy*, TSignal*) { return mrContinue; };
    h.dialogs.process = [](THolterStudy*) { return mrOk; };
    h.chosen = fixture::kAcquiredStudy;
    h.messages.answers = {holter::IUserMessages::Yes};
    TMDIChild* second = h.open();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);

    h.press("events");
    h.idle();
    EXPECT_TRUE(h.view("events")->isChecked());
    h.press("tables");
    h.idle();
    EXPECT_FALSE(h.view("events")->isChecked());
    EXPECT_TRUE(h.view("tables")->isChecked());

    // The first window shows no main view: no main toggle stays down.
    h.area->setActiveSubWindow(firstSub);
    ASSERT_EQ(h.actions->activeStudyWindow(), first);
    h.idle();
    for (const char* v : {"events", "tables", "conclusion"})
        EXPECT_FALSE(h.view(v)->isChecked()) << v;
    EXPECT_TRUE(h.view("ecg")->isChecked());

    // Restored from maximised, a window is not shrunk to its least size.
    firstSub->showNormal();
    EXPECT_GE(firstSub->width(), 640);
    EXPECT_GE(firstSub->height(), 480);
}
