#include "views/ui/ChildWin.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/stAnalysis.h"
#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "controls/LinearEcgDisplay.h"
#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/beat.h"
#include "model/rawFileSignal.h"
#include "platform/formatPattern.h"
#include "support/fileSizeLimit.h"
#include "support/modalDriver.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "support/studyInWindow.h"
#include "support/reportReadBack.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/arrhythmiaEvents.h"
#include "views/beatAverager.h"
#include "views/beatData.h"
#include "views/stMeasurement.h"
#include "views/ui/fUserSTMeasure.h"
#include "views/ui/frArrhythmia.h"
#include "views/ui/frClassification.h"
#include "views/ui/frConclusion.h"
#include "views/ui/frECG.h"
#include "views/ui/frData.h"
#include "views/ui/reportViewFrame.h"
#include "views/ui/studyFrame.h"
#include "views/ui/studyFrames.h"
#include "views/ui/studyReportFrame.h"
#include "platform/report/ui/ReportPreview.h"
#include "report/ui/frReport.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using holter::View;

namespace {

// A frame that writes what the window asks of it into a shared log.
class LogFrame : public TReportViewFrame {
public:
    LogFrame(View v, QWidget* owner, std::vector<std::string>& log) : TReportViewFrame(owner), name(holter::viewName(v)), log(log)
    {
        if (v == View::Ecg)
            display = new TLinearEcgDisplay(this);
    }
    void setStudy(THolterStudy*) override { log.push_back(name + ".setStudy"); }
    void refresh() override { log.push_back(name + ".refresh"); }
    void showBeat(int i) override { log.push_back(name + ".showBeat " + std::to_string(i)); }
    TLinearEcgDisplay* ecgDisplay() override { return display; }
    bool ecgFiltered() const override { return true; }
    void setEcgFiltered(bool f) override { log.push_back(name + ".setEcgFiltered " + (f ? "1" : "0")); }
    void updateHeadings() override { log.push_back(name + ".updateHeadings"); }
    void generateReport() override { log.push_back(name + ".generateReport"); }
    void saveReportAsPdf() override { log.push_back(name + ".saveReportAsPdf"); }
    void printReport() override { log.push_back(name + ".printReport"); }

    std::string name;
    std::vector<std::string>& log;
    TLinearEcgDisplay* display = nullptr;
};

// What lives on the study (its analyses), noting when it goes.
struct NotingAttachment : IStudyAttachment {
    std::function<void()> onGo;
    explicit NotingAttachment(std::function<void()> f) : onGo(std::move(f)) {}
    ~NotingAttachment() override { onGo(); }
};

class StudyWindowTest : public testsupport::StudyInWindowTest {
protected:
    TMDIChild& logWindow()
    {
        window = std::make_unique<TMDIChild>(services->context, nullptr, [this](View v, QWidget* owner) -> TStudyFrame* {
            auto* f = new LogFrame(v, owner, log);
            return f;
        });
        return *window;
    }
    LogFrame& logFrame(View v) { return *static_cast<LogFrame*>(window->frame(v)); }
    TStudyHandle studyWithAnalyses()
    {
        TStudyHandle held(*db, study);
        attachAnalyses(held, *db);
        return held;
    }

    std::vector<std::string> log;
};

} // namespace

TEST_F(StudyWindowTest, BindsEveryFrameOnceAndShowsOnlyStripAndData)
{
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    // Each view's frame once, in the order the frames are made.
    std::vector<std::string> expected;
    for (int i = 0; i < holter::kViewCount; ++i)
        expected.push_back(std::string(holter::viewName(static_cast<View>(i))) + ".setStudy");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(w.study, study);
    EXPECT_TRUE(w.isViewVisible("ecg"));
    EXPECT_TRUE(w.isViewVisible("data"));
    EXPECT_FALSE(w.panelView->isVisibleTo(&w));
    EXPECT_TRUE(w.panelECG->isVisibleTo(&w));
    EXPECT_TRUE(w.panelData->isVisibleTo(&w));
    for (const char* n : {"compressedEcg", "classification", "graphics", "report", "events", "tables", "conclusion",
                          "arrhythmia", "average", "hrv", "qt", "pr"})
        EXPECT_FALSE(w.isViewVisible(n)) << n;
    // A name no view has is a fault of the caller, not a hidden view.
    EXPECT_THROW(w.isViewVisible("unknown"), std::invalid_argument);
    EXPECT_THROW(w.showView("Graphics"), std::invalid_argument);
}

TEST_F(StudyWindowTest, PanelsFollowTheViewsAndTheReportIsPreparedEachTimeItIsShownOrUsedHidden)
{
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    log.clear();
    w.showView("report");
    EXPECT_EQ(log, (std::vector<std::string>{"report.setEcgFiltered 1", "report.updateHeadings", "report.generateReport"}));
    EXPECT_FALSE(w.panelECG->isVisibleTo(&w));
    EXPECT_FALSE(w.panelData->isVisibleTo(&w));
    EXPECT_TRUE(w.reportFrame()->isVisibleTo(&w));

    w.showView("graphics");
    EXPECT_FALSE(w.reportFrame()->isVisibleTo(&w));
    EXPECT_TRUE(w.frame(holter::View::Graphics)->isVisibleTo(&w));
    // The strip and the data panel back as the report found them.
    EXPECT_TRUE(w.panelECG->isVisibleTo(&w));
    EXPECT_TRUE(w.panelData->isVisibleTo(&w));

    log.clear();
    w.showView("report");
    w.saveReport();
    w.printReport();
    w.updateEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"report.setEcgFiltered 1", "report.updateHeadings",
                                             "report.generateReport", "report.saveReportAsPdf", "report.printReport",
                                             "events.refresh"}));
    // Hidden, the report gives back the view it covered.
    w.hideView("report");
    EXPECT_TRUE(w.panelECG->isVisibleTo(&w));
    EXPECT_TRUE(w.panelData->isVisibleTo(&w));
    EXPECT_TRUE(w.frame(holter::View::Graphics)->isVisibleTo(&w));
    EXPECT_FALSE(w.reportFrame()->isVisibleTo(&w));
    w.hideView("graphics");
    EXPECT_FALSE(w.panelView->isVisibleTo(&w));

    // Hidden, the report is generated by the command itself and stays hidden.
    log.clear();
    w.printReport();
    EXPECT_EQ(log, (std::vector<std::string>{"report.setEcgFiltered 1", "report.updateHeadings",
                                             "report.generateReport", "report.printReport"}));
    EXPECT_FALSE(w.isViewVisible("report"));
    EXPECT_FALSE(w.reportFrame()->isVisibleTo(&w));
}

TEST_F(StudyWindowTest, TheStripKeepsItsMovedHeight)
{
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    w.resize(800, 600);
    w.show();
    w.showView("graphics");
    EXPECT_EQ(w.panelECG->height(), 198);

    w.splitterECG->setSizes({400, 150});
    emit w.splitterECG->splitterMoved(400, 1);
    EXPECT_EQ(w.ecgPanelHeight, 150);
    w.showView("tables");
    EXPECT_EQ(w.panelECG->height(), 150);
    // Without a view the strip fills the space; the next view restores it.
    w.hideView("tables");
    QApplication::processEvents();
    EXPECT_GT(w.panelECG->height(), 500);
    w.showView("qt");
    EXPECT_EQ(w.panelECG->height(), 150);
    // A hidden strip stays hidden when a view is shown.
    w.hideView("ecg");
    w.showView("pr");
    EXPECT_FALSE(w.panelECG->isVisible());
}

// The ECG or data button pressed while the report is shown: the strip
// fills the window, as with no view shown, and the data panel is back
// beside it unless it was hidden before the report.
TEST_F(StudyWindowTest, TheStripAskedForFromTheReportFillsTheWindowBesideTheDataPanel)
{
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    w.resize(800, 600);
    w.show();
    for (const char* back : {"ecg", "data"}) {
        SCOPED_TRACE(back);
        w.showView("graphics");
        w.showView("report");
        w.showView(back);
        QApplication::processEvents();
        EXPECT_FALSE(w.isViewVisible("report"));
        EXPECT_FALSE(w.panelView->isVisible());
        EXPECT_TRUE(w.panelECG->isVisible());
        EXPECT_GT(w.panelECG->height(), 500);
        EXPECT_TRUE(w.panelData->isVisible());
    }
    w.hideView("data");
    w.showView("report");
    w.showView("ecg");
    QApplication::processEvents();
    EXPECT_GT(w.panelECG->height(), 500);
    EXPECT_FALSE(w.panelData->isVisible());
}

namespace {

// What the menu a key press opened offered and where it opened, closed
// again; no items when none opened. A menu run by exec() is read from
// inside its own loop.
struct OpenedMenu {
    QStringList items;
    QStringList enabled; // of the items, those enabled
    QPoint at;
};
OpenedMenu menuOpenedBy(const std::function<void()>& press)
{
    OpenedMenu opened;
    QObject scope;
    QTimer::singleShot(0, &scope, [&opened] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) {
                    opened.items << a->text().remove('&');
                    if (a->isEnabled())
                        opened.enabled << opened.items.back();
                }
            opened.at = menu->pos();
            menu->close();
        }
    });
    press();
    QApplication::processEvents();
    return opened;
}

} // namespace

// The context-menu key and Shift+F10 open every context menu of the window,
// each where the focus is: the grids' on their selected cell, the strip's on
// its selected beat, a list's on its current row.
TEST_F(StudyWindowTest, EveryContextMenuOpensFromTheKeyboardWhereTheFocusIs)
{
    TMDIChild& w = openWindow();
    auto* classification = dynamic_cast<TFrameClassification*>(w.frame(View::Classification));
    auto* ecg = dynamic_cast<TFrameECG*>(w.frame(View::Ecg));
    auto* arrhythmia = dynamic_cast<TFrameArrhythmia*>(w.frame(View::Arrhythmia));
    auto* conclusion = dynamic_cast<TFrameConclusion*>(w.frame(View::Conclusion));
    auto* report = w.findChild<TFrameReport*>();
    ASSERT_TRUE(classification && ecg && arrhythmia && conclusion && report);

    // Where a menu opened from the keys is asked for, in the coordinates its
    // frame opens it in: a grid's selected cell (the beat grid's last, so it
    // has to come into view), the strip's selected beat (its columns), a
    // list's current row.
    auto cellOf = [](TGridControlBase* grid) {
        return QRect(grid->cellX(grid->selectedIndex), grid->cellY(grid->selectedIndex), grid->getCellWidth(),
                     grid->getCellHeight());
    };
    struct Case {
        const char* what;
        std::function<QWidget*()> prepare; // the view shown, the widget focused
        const char* firstItem;
        std::function<QRect()> place; // empty: the widget's own menu, anywhere
    };
    const std::vector<Case> cases = {
        {"beat grid",
         [&] {
             w.showView(View::Classification);
             QTest::keyClick(classification->beatsDisplay, Qt::Key_End);
             classification->beatsDisplay->scrollBar()->setValue(0);
             return classification->beatsDisplay;
         },
         "Reclasificar latido(s)", [&] { return cellOf(classification->beatsDisplay); }},
        {"class grid",
         [&] {
             w.showView(View::Classification);
             QTest::keyClick(classification->classDisplay, Qt::Key_Down);
             return classification->classDisplay;
         },
         "Reclasificar grupo(s)", [&] { return cellOf(classification->classDisplay); }},
        {"strip",
         [&] {
             w.showView(View::Ecg);
             ecg->showBeat(40);
             return ecg->display;
         },
         "Reclasificar grupo",
         [&] {
             TBeat beat;
             study->beats->getBeat(40, beat);
             const QRect columns = ecg->display->section2graphic(beat);
             return QRect(columns.left(), 0, columns.width(), ecg->display->height());
         }},
        {"pauses",
         [&] {
             w.showView(View::Arrhythmia);
             QTreeWidget* tree = arrhythmia->treeArrhythmia;
             for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                 tree->setCurrentItem(*it);
                 QApplication::processEvents();
                 // The pauses: the only kind whose events the menu deletes,
                 // told once a row is chosen.
                 if (arrhythmia->listArrhythmia->count() == 0)
                     continue;
                 arrhythmia->listArrhythmia->setCurrentRow(0);
                 if (arrhythmia->miDeleteEvent->isVisible())
                     break;
             }
             arrhythmia->listArrhythmia->setCurrentRow(arrhythmia->listArrhythmia->count() - 1);
             // Laid out at once, not at the next turn of the loop.
             arrhythmia->listArrhythmia->doItemsLayout();
             return arrhythmia->listArrhythmia;
         },
         "Borrar Evento",
         [&] { return arrhythmia->listArrhythmia->visualItemRect(arrhythmia->listArrhythmia->currentItem()); }},
        {"predefined texts",
         [&] {
             w.showView(View::Conclusion);
             return conclusion->listPredefinedText;
         },
         "Insertar", {}},
        {"report",
         [&] {
             w.showView(View::Report);
             return report->frPreview;
         },
         "Página completa", {}},
    };
    for (const Case& c : cases) {
        QWidget* widget = c.prepare();
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(widget->isVisible()) << c.what;
        std::optional<QPoint> asked;
        const QMetaObject::Connection noting =
            QObject::connect(widget, &QWidget::customContextMenuRequested, [&](const QPoint& p) { asked = p; });
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
            SCOPED_TRACE(std::string(c.what) + ", " + QKeySequence(key).toString().toStdString());
            asked.reset();
            const OpenedMenu opened = menuOpenedBy([&] { QTest::keyClick(widget, key.key(), key.keyboardModifiers()); });
            ASSERT_FALSE(opened.items.isEmpty());
            EXPECT_TRUE(opened.items.front().startsWith(QString::fromUtf8(c.firstItem)))
                << opened.items.join(" | ").toStdString();
            if (!c.place)
                continue;
            ASSERT_TRUE(asked.has_value());
            const QRect place = c.place();
            EXPECT_TRUE(place.isValid() && place.contains(*asked))
                << asked->x() << "," << asked->y() << " outside " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height();
        }
        QObject::disconnect(noting);
    }
    // F10 alone opens nothing.
    w.showView(View::Classification);
    classification->beatsDisplay->setFocus();
    EXPECT_TRUE(menuOpenedBy([&] { QTest::keyClick(classification->beatsDisplay, Qt::Key_F10); }).items.isEmpty());
}

// A list's menu item that acts on the chosen row waits for one: the pauses'
// "Borrar Evento", opened from the keys before a row is chosen, after a
// click on one, and after the list is filled again.
TEST_F(StudyWindowTest, AListsMenuItemForTheChosenRowWaitsForOne)
{
    TMDIChild& w = openWindow();
    auto* arrhythmia = dynamic_cast<TFrameArrhythmia*>(w.frame(View::Arrhythmia));
    ASSERT_NE(arrhythmia, nullptr);
    w.showView(View::Arrhythmia);
    QTreeWidget* tree = arrhythmia->treeArrhythmia;
    QListWidget* list = arrhythmia->listArrhythmia;
    auto clickKind = [&](int code) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == code) {
                tree->scrollToItem(*it);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
                return;
            }
        ADD_FAILURE() << "no kind " << code;
    };
    auto menuKey = [&] {
        list->setFocus();
        return menuOpenedBy([&] { QTest::keyClick(list, Qt::Key_Menu); });
    };
    clickKind(holter::kPauseCode);
    QApplication::processEvents();
    ASSERT_GT(list->count(), 0);
    ASSERT_TRUE(list->selectedItems().isEmpty());
    const QStringList deleteItem{QStringLiteral("Borrar Evento")};

    OpenedMenu opened = menuKey();
    EXPECT_EQ(opened.items, deleteItem);
    EXPECT_TRUE(opened.enabled.isEmpty());

    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(list->selectedItems().size(), 1);
    opened = menuKey();
    EXPECT_EQ(opened.enabled, deleteItem);

    // The kinds' list filled again after the results: no row is chosen.
    arrhythmia->refresh();
    ASSERT_TRUE(list->selectedItems().isEmpty());
    opened = menuKey();
    EXPECT_EQ(opened.items, deleteItem);
    EXPECT_TRUE(opened.enabled.isEmpty());
}

namespace {

// Every line of a tree, depth first.
void treeLines(QTreeWidgetItem* item, QStringList& out)
{
    out << item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        treeLines(item->child(i), out);
}
void nodeLines(const holter::BeatDataNode& node, QStringList& out)
{
    out << node.text;
    for (const holter::BeatDataNode& child : node.children)
        nodeLines(child, out);
}

} // namespace

// "Recalcular mediciones ST" run to its end while the beat panel shows a
// beat: the panel shows the level the run wrote at once, as after an edit.
TEST_F(StudyWindowTest, TheBeatPanelShowsTheLevelTheManualMeasurementWrote)
{
    ScriptedMessages told; // the run's closing message
    TMDIChild& w = openWindow();
    // A level no run writes, so a panel left behind shows.
    TBeat beat;
    ASSERT_TRUE(study->beats->getBeat(2, beat));
    for (int c = 0; c < study->signal->channelCount; ++c)
        beat.setChannelValue(c, TChannelMeasure::StLevel, -77);
    study->beats->updateBeat(beat);
    auto* data = dynamic_cast<TFrameData*>(w.frame(View::Data));
    ASSERT_NE(data, nullptr);
    data->showBeat(3);
    data->showBeat(2);
    auto shown = [&] {
        QStringList lines;
        if (data->treeData->topLevelItemCount() > 0)
            treeLines(data->treeData->topLevelItem(0), lines);
        return lines.join('\n').toStdString();
    };
    auto stored = [&] {
        QStringList lines;
        if (const auto tree = holter::beatDataTree(*study->beats, study->classification, study->signal, 2))
            nodeLines(*tree, lines);
        return lines.join('\n').toStdString();
    };
    const std::string before = shown();
    ASSERT_EQ(before, stored());

    TFormUserSTMeasure dialog(nullptr, *study, &w);
    ModalDriver driver;
    driver.then([](QWidget& m) { static_cast<TFormUserSTMeasure&>(m).btStart->click(); });
    EXPECT_EQ(dialog.showModal(), mrOk);
    ASSERT_NE(stored(), before);
    EXPECT_EQ(shown(), stored());
    EXPECT_FALSE(study->resultsCurrent);
}

TEST_F(StudyWindowTest, RoutesEachFrameEventToTheViewsThatFollowIt)
{
    ScriptedMessages messages;
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    TLinearEcgDisplay& strip = *logFrame(View::Ecg).display;
    strip.setSignalStart(40000.0); // days
    strip.setViewTime(10.0);
    log.clear();

    // A beat chosen on the strip: the data panel, and the average view only
    // while it is shown.
    emit w.frame(holter::View::Ecg)->selectBeat(12);
    w.showView("average");
    emit w.frame(holter::View::Ecg)->selectBeat(13);
    EXPECT_EQ(log, (std::vector<std::string>{"data.showBeat 12", "average.showBeat 12", "data.showBeat 13",
                                             "average.showBeat 13"}));

    log.clear();
    emit w.frame(holter::View::Ecg)->eventAdded();
    emit w.frame(holter::View::Ecg)->beatDoubleClicked(13);
    EXPECT_TRUE(w.isViewVisible("classification"));
    emit w.frame(holter::View::CompressedEcg)->selectBeat(7);
    emit w.frame(holter::View::Classification)->selectBeat(8);
    EXPECT_EQ(log, (std::vector<std::string>{"events.refresh", "classification.showBeat 13", "ecg.showBeat 7",
                                             "ecg.showBeat 8"}));

    // Times: the graphics view centres, the tables, HRV, QT and PR views put
    // the time at the left edge.
    const double hourIn = 40000.0 + 3600.0 / 86400.0;
    struct Row {
        TStudyFrame* frame;
        double expectedStart;
    };
    for (const Row& r : {Row{w.frame(holter::View::Graphics), 3595.0}, Row{w.frame(holter::View::Tables), 3600.0}, Row{w.frame(holter::View::Hrv), 3600.0},
                         Row{w.frame(holter::View::Qt), 3600.0}, Row{w.frame(holter::View::Pr), 3600.0}}) {
        strip.setStartTime(0.0);
        emit r.frame->selectTime(hourIn);
        EXPECT_NEAR(strip.getStartTime(), r.expectedStart, 1e-6) << r.frame->objectName().toStdString();
    }

    // Events: centred and highlighted.
    THolterEvent* e = study->events->addEvent();
    e->start = 100.0;
    e->length = 4.0;
    emit w.frame(holter::View::Events)->selectEvent(study->events->getCount() - 1);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 97.0);
    EXPECT_DOUBLE_EQ(strip.getHighlightStart(), 100.0);
    EXPECT_DOUBLE_EQ(strip.getHighlightEnd(), 104.0);
    // An index without an event moves nothing.
    emit w.frame(holter::View::Events)->selectEvent(999);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 97.0);

    emit w.frame(holter::View::Arrhythmia)->selectSpan(200.0, 210.0);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 200.0);
    EXPECT_DOUBLE_EQ(strip.getHighlightStart(), 200.0);
    EXPECT_DOUBLE_EQ(strip.getHighlightEnd(), 210.0);
    // Every selection had its route: none was told as a fault.
    EXPECT_EQ(messages.texts, std::vector<std::string>{});
}

// A selection a frame announces that its row does not route is told, naming
// the view, instead of doing nothing.
TEST_F(StudyWindowTest, ASelectionItsFrameRowDoesNotRouteIsShownAsAFault)
{
    ScriptedMessages messages;
    TMDIChild& w = logWindow();
    w.setStudy(TStudyHandle(*db, study));
    ASSERT_TRUE(holter::frameRoutes(View::Data).empty());
    emit w.frame(View::Data)->selectTime(40000.0);
    emit w.frame(View::Report)->selectBeat(3);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[0], "TMDIChild : the view data announced selectTime, which its frame row does not route");
    EXPECT_EQ(messages.texts[1], "TMDIChild : the view report announced selectBeat, which its frame row does not route");
}

TEST_F(StudyWindowTest, ClosingLetsTheAnalysesGoThenClosesTheStudy)
{
    TMDIChild& w = logWindow();
    TStudyHandle held(*db, study);
    held.attach(std::make_unique<NotingAttachment>([this] {
        log.push_back(db->isStudyOpen(fixture::kProcessedStudy) ? "analyses go, study open" : "analyses go late");
    }));
    w.setStudy(std::move(held));
    log.clear();

    EXPECT_TRUE(w.close());
    EXPECT_EQ(log, std::vector<std::string>{"analyses go, study open"});
    EXPECT_FALSE(db->isStudyOpen(fixture::kProcessedStudy));
    EXPECT_EQ(w.study, nullptr);
    study = nullptr;
    // A second close, and the destructor, find nothing left to do.
    EXPECT_TRUE(w.close());
}

// The user's answers, with what happens on the disk while the question is
// up (the technician frees space, say).
struct AnswersWhileAsked : ScriptedMessages {
    std::function<void()> whileAsked;
    Answer askYesNoCancel(QWidget* parent, const QString& text) override
    {
        if (whileAsked)
            whileAsked();
        return ScriptedMessages::askYesNoCancel(parent, text);
    }
};

// A close on a full disk once dropped the corrections an edit could not
// store, telling only the file it could not write. Now the close stores
// first; when it cannot, the user is told which study, that its
// corrections are not stored and why, and chooses: try again (stored once
// there is room), keep the study open, or close without them.
TEST_F(StudyWindowTest, AClosingThatCannotStoreAsksAndLosesNothingUnlessTold)
{
    using Answer = holter::IUserMessages::Answer;
    auto deleted = [&](int index) {
        TBeat b;
        return study->beats->getBeat(index, b) && !b.valid;
    };
    const std::string name = "N° " + std::to_string(fixture::kProcessedStudy) + " (María García)";
    const int beats[] = {10, 20};
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        bool roomWhileAsked;
        size_t asked;
        bool closes;
        bool stored;  // the edit found at the next opening
    };
    const Case cases[] = {
        {"kept open", {}, false, 1, false, false},
        {"tried again on a full disk, kept open", {Answer::Yes, Answer::Cancel}, false, 2, false, false},
        {"tried again with room", {Answer::Yes}, true, 1, true, true},
        {"closed without them", {Answer::No}, false, 1, true, false},
    };
    int beat = 0;
    int windows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {
            if (!study)
                openStudy();
            logWindow().setStudy(TStudyHandle(*db, study));
            beat = beats[windows++];
            FileSizeLimit full(64);
            EXPECT_THROW(study->deleteBeat(beat), holter::FileError);
        }
        auto full = std::make_unique<FileSizeLimit>(64);
        AnswersWhileAsked user;
        user.answers = {c.answers.begin(), c.answers.end()};
        if (c.roomWhileAsked)
            user.whileAsked = [&] { full.reset(); };
        EXPECT_EQ(window->close(), c.closes);
        full.reset();
        ASSERT_EQ(user.texts.size(), c.asked);
        for (const std::string& text : user.texts) {
            // The cause within the sentence, its file named once.
            EXPECT_TRUE(text.starts_with("Las correcciones del estudio " + name + " no quedaron guardadas: no se "
                                         "pudo escribir el archivo \"")) << text;
            EXPECT_NE(text.find(".journal\": el archivo supera el tamaño que admite el disco.\n"), std::string::npos)
                << text;
        }
        EXPECT_EQ(db->isStudyOpen(fixture::kProcessedStudy), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(deleted(beat));  // still on screen
            continue;
        }
        window.reset();
        openStudy();
        EXPECT_EQ(deleted(beat), c.stored);
        db->closeStudy(study);
        study = nullptr;
    }
}

TEST_F(StudyWindowTest, EveryViewHasItsBuiltFrame)
{
    TMDIChild& w = openWindow(Analyses::Registered, {900, 600}, "graphics");
    for (int i = 0; i < holter::kViewCount; ++i)
        EXPECT_NE(w.frame(static_cast<View>(i)), nullptr) << i;
    // The report view is built.
    EXPECT_NE(dynamic_cast<TStudyReportFrame*>(w.reportFrame()), nullptr);
    testsupport::saveShot(w, QStringLiteral("StudyWindow"));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(db->isStudyOpen(fixture::kProcessedStudy));
    study = nullptr;
}

TEST_F(StudyWindowTest, AReportViewWithoutTheReportsOperationsStopsTheWindowBeingMade)
{
    struct BareFrame : TStudyFrame {
        using TStudyFrame::TStudyFrame;
        void setStudy(THolterStudy*) override {}
    };
    auto bareReport = [](View v, QWidget* owner) -> TStudyFrame* {
        return v == View::Report ? new BareFrame(owner) : nullptr;
    };
    EXPECT_THROW(TMDIChild(services->context, nullptr, bareReport), std::logic_error);
}

// The window's frame table passes its check; a table with a view missing,
// twice or without its factory is refused, naming the view.
TEST(StudyFrames, AViewWithoutItsOneFrameStopsTheStart)
{
    using holter::StudyFrameRow;
    EXPECT_NO_THROW(holter::checkStudyFrames());
    const holter::StudyFrameFactory make = [](QWidget*, const TStudyFrameContext&) -> TStudyFrame* { return nullptr; };
    std::vector<StudyFrameRow> whole;
    for (int i = 0; i < holter::kViewCount; ++i)
        whole.push_back({static_cast<View>(i), holter::kAnnouncesNothing, make});
    EXPECT_EQ(holter::checkedFrameRows(whole).size(), whole.size());

    struct Case {
        const char* fault;
        std::function<void(std::vector<StudyFrameRow>&)> spoil;
    };
    const Case cases[] = {
        {"missing", [](auto& rows) { std::erase_if(rows, [](const StudyFrameRow& r) { return r.view == View::Hrv; }); }},
        {"twice", [](auto& rows) { rows.push_back({View::Hrv, holter::kAnnouncesNothing, rows.front().create}); }},
        {"no factory", [](auto& rows) {
             for (StudyFrameRow& r : rows)
                 if (r.view == View::Hrv)
                     r.create = nullptr;
         }},
    };
    for (const Case& c : cases) {
        std::vector<StudyFrameRow> rows = whole;
        c.spoil(rows);
        try {
            holter::checkedFrameRows(rows);
            ADD_FAILURE() << c.fault << ": accepted";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("hrv"), std::string::npos) << c.fault << ": " << e.what();
        }
    }
}

TEST_F(StudyWindowTest, TheReportViewGeneratesTheStudysReportEachTimeItShows)
{
    ScriptedMessages messages;
    TMDIChild& w = openWindow(Analyses::Registered, {1000, 760}, "report");
    auto* frame = dynamic_cast<TStudyReportFrame*>(w.reportFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->report->currentGenerator(), nullptr);
    const IReportGenerator* first = frame->report->currentGenerator();
    EXPECT_GT(frame->report->frPreview->pageCount(), 5);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    EXPECT_TRUE(frame->report->ActionSave->isEnabled());
    QApplication::processEvents();
    frame->report->ActionOnePage->trigger();
    QApplication::processEvents();
    testsupport::saveShot(w, QStringLiteral("StudyWindow-Report"));

    w.showView("graphics");
    EXPECT_FALSE(frame->report->ActionSave->isEnabled());
    w.showView("report");
    EXPECT_NE(frame->report->currentGenerator(), first);
    EXPECT_TRUE(w.close());
    study = nullptr;
}

// A conclusion typed and not saved never goes out without a word: before
// another view takes its place, the report is made, saved or printed, the
// window asks. Cancel (Esc) stays with the text and does nothing else; Yes
// saves it first; No drops it, so the editor shows what the report prints.
TEST_F(StudyWindowTest, AnUnsavedConclusionIsSettledBeforeTheViewIsLeftOrTheReportMade)
{
    study->properties.erase("conclusion");
    // The real conclusion frame among frames that note what they are asked.
    window = std::make_unique<TMDIChild>(services->context, nullptr, [this](View v, QWidget* owner) -> TStudyFrame* {
        return v == View::Conclusion ? nullptr : new LogFrame(v, owner, log);
    });
    TMDIChild& w = *window;
    w.setStudy(TStudyHandle(*db, study));
    w.show();
    w.showView(View::Conclusion);
    auto* conclusion = dynamic_cast<TFrameConclusion*>(w.frame(View::Conclusion));
    ASSERT_NE(conclusion, nullptr);
    QTest::keyClicks(conclusion->richEditText, "Ritmo sinusal.");
    log.clear();

    const std::string question = "¿Guardar las conclusiones del estudio N° " +
                                 std::to_string(fixture::kProcessedStudy) + " (María García)?";
    const std::function<void()> ways[] = {
        [&] { w.showView(View::Graphics); }, [&] { w.showView(View::Report); }, [&] { w.hideView(View::Conclusion); },
        [&] { w.saveReport(); },             [&] { w.printReport(); },
    };
    for (const auto& way : ways) {
        ScriptedMessages prompts; // nothing queued: Esc, Cancel
        way();
        EXPECT_EQ(prompts.texts, std::vector<std::string>{question});
        EXPECT_TRUE(w.isViewVisible(View::Conclusion));
    }
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(conclusion->richEditText->toPlainText(), "Ritmo sinusal.");
    EXPECT_EQ(study->properties.count("conclusion"), 0u);

    {
        // Printing with Yes: saved, then the report made and printed.
        ScriptedMessages prompts;
        prompts.answers = {holter::IUserMessages::Yes};
        w.printReport();
        EXPECT_EQ(prompts.texts, std::vector<std::string>{question});
        EXPECT_NE(study->properties["conclusion"].find("Ritmo sinusal."), std::string::npos);
        EXPECT_EQ(log.back(), "report.printReport");
        // Nothing left unsaved: nothing asked.
        w.showView(View::Graphics);
        EXPECT_EQ(prompts.texts.size(), 1u);
    }
    {
        // Typed again, then No on leaving: the stored text is back on screen.
        w.showView(View::Conclusion);
        QTest::keyClicks(conclusion->richEditText, " Sin cambios.");
        ScriptedMessages prompts;
        prompts.answers = {holter::IUserMessages::No};
        w.showView(View::Report);
        EXPECT_EQ(prompts.texts, std::vector<std::string>{question});
        EXPECT_TRUE(w.isViewVisible(View::Report));
        EXPECT_EQ(log.back(), "report.generateReport");
        EXPECT_EQ(conclusion->richEditText->toPlainText(), "Ritmo sinusal.");
        EXPECT_FALSE(conclusion->ActionSave->isEnabled());
    }
    EXPECT_TRUE(w.close());
    study = nullptr;
}

// The same through the real report: the saved PDF carries the conclusion
// that was on screen when "Guardar informe" was chosen.
TEST_F(StudyWindowTest, TheReportSavedRightAfterTypingCarriesTheConclusion)
{
    if (!testsupport::haveTools({"pdftotext"}))
        GTEST_SKIP() << "pdftotext not installed";
    study->properties.erase("conclusion");
    ScriptedMessages prompts;
    TMDIChild& w = openWindow(Analyses::Registered, {1000, 760}, "conclusion");
    auto* conclusion = dynamic_cast<TFrameConclusion*>(w.frame(View::Conclusion));
    ASSERT_NE(conclusion, nullptr);
    QTest::keyClicks(conclusion->richEditText, "Ritmo sinusal sin pausas.");
    const QString pdf = QString::fromStdString((dir.path() / "informe.pdf").string());
    prompts.answers = {holter::IUserMessages::Yes};
    prompts.paths = {pdf};
    w.saveReport();
    ASSERT_EQ(prompts.texts.size(), 2u) << prompts.texts.back();
    EXPECT_EQ(prompts.texts[0], "¿Guardar las conclusiones del estudio N° " +
                                    std::to_string(fixture::kProcessedStudy) + " (María García)?");
    const QString text = QString::fromUtf8(testsupport::runTool("pdftotext", {pdf, "-"}).out);
    EXPECT_TRUE(text.contains("Ritmo sinusal sin pausas.")) << text.left(600).toStdString();
    EXPECT_TRUE(w.close());
    study = nullptr;
}

namespace {

// The report's "Media <lead>: <level> mm." lines, in order.
std::vector<std::string> reportStMeans(const holter::rpt::Report& report)
{
    std::vector<std::string> means;
    const QRegularExpression line(QStringLiteral("Media [^:\\n]+: (-?[0-9]+[,.][0-9]) mm\\."));
    for (auto m = line.globalMatch(testsupport::preparedText(report)); m.hasNext();)
        means.push_back(m.next().captured(1).toStdString());
    return means;
}

} // namespace

// The report shown in the window follows the study's results: a manual ST
// measurement (or any update) while it is up prepares it again, so that what
// the preview shows, saves and prints are the study's figures now.
TEST_F(StudyWindowTest, TheReportShownFollowsTheStudysResults)
{
    // The lines below are the Spanish report's, whatever language an earlier
    // test left the catalogs in.
    db->setConfig("language/report", "es");
    TMDIChild& w = openWindow(Analyses::Updated, {1000, 760}, "report");
    auto* frame = dynamic_cast<TStudyReportFrame*>(w.reportFrame());
    ASSERT_NE(frame, nullptr);
    auto* st = dynamic_cast<TSTAnalysis*>(study->getAnalysis(TSTAnalysis::NAME));
    ASSERT_NE(st, nullptr);
    auto expected = [&] {
        std::vector<std::string> means;
        for (int c = 0; c < study->signal->channelCount; ++c)
            means.push_back(holter::formatFloat(QStringLiteral("0.0"), st->stLevelAvg->channel(c)->value).toStdString());
        return means;
    };
    ASSERT_EQ(reportStMeans(frame->report->currentGenerator()->report()), expected());
    const std::vector<std::string> before = expected();

    // As the manual measurement does: every valid beat measured on the
    // running average, 160 ms later than the default ST point, and the
    // results brought up to date.
    TBeatAverager averager(study->signal, study->beats);
    holter::STCaliperSet calipers = holter::defaultSTCalipers(*study->signal);
    for (holter::TSTCalipers& k : calipers)
        k.st += study->signal->timeToSample(0.16);
    holter::TSTMeasurementRun run(averager, *study->beats, study->classification);
    run.start();
    while (!run.finished())
        run.step(1000, calipers, false);
    holter::updateResults(*study, nullptr);
    ASSERT_NE(expected(), before);
    EXPECT_EQ(reportStMeans(frame->report->currentGenerator()->report()), expected());

    // Not shown, it is left alone: showing it, saving or printing it
    // prepares it anyway.
    w.showView("graphics");
    const IReportGenerator* kept = frame->report->currentGenerator();
    holter::updateResults(*study, nullptr);
    EXPECT_EQ(frame->report->currentGenerator(), kept);
    EXPECT_TRUE(w.close());
    study = nullptr;
}
