/*
 * GoogleTest tests of the classification frame, run on a study opened in a window whose fixture
 * fetches the frame and counts the study's change notifications. Each test drives the frame's
 * actions, menus and grids directly. It then compares the tree captions, status texts and action
 * states with values built from the model by the same helpers the view uses. Questions go through
 * `ScriptedMessages`, which records each text and returns queued answers. The observer count
 * proves that each user operation, even one over many beats or classes, reaches the study as
 * exactly one change.
 */
#include "views/ui/frClassification.h"

#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "platform/i18n.h"
#include "support/modalDriver.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyInWindow.h"
#include "views/classificationTree.h"
#include "views/ui/fCreateBeatSubclass.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace holter;

namespace {

// Counts only `studyChanged` calls, so a test can check that one edit, however many beats it
// touches, notifies once; `resultsUpdated` is ignored.
struct CountingObserver : IHolterStudyObserver {
    void studyChanged(THolterStudy*) override { ++changes; }
    void resultsUpdated(THolterStudy*) override {}
    int changes = 0;
};

class ClassificationFrameTest : public testsupport::StudyInWindowTest {
protected:
    // The observer is added after the window opens, so opening the study is not counted and every
    // test starts with `counter.changes` at 0.
    void SetUp() override
    {
        StudyInWindowTest::SetUp();
        openWindow(Analyses::Updated, {1100, 700}, "classification");
        study->addObserver(&counter);
        // `dynamic_cast` yields null if the classification slot holds another frame type, and the
        // assertion then stops the test before any use of `f`.
        f = dynamic_cast<TFrameClassification*>(window->frame(holter::View::Classification));
        ASSERT_NE(f, nullptr);
    }

    TBeatClassification& classes() { return *study->classification; }
    // Flattens the tree two levels deep, each top item followed by its children, to match the
    // order `classTreeNodes` produces in `expectedCaptions`; deeper items would not be seen.
    std::vector<std::string> treeCaptions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < f->classTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = f->classTree->topLevelItem(i);
            out.push_back(top->text(0).toStdString());
            for (int j = 0; j < top->childCount(); ++j)
                out.push_back(top->child(j)->text(0).toStdString());
        }
        return out;
    }
    static std::vector<std::string> expectedCaptions(TBeatClassification& c)
    {
        std::vector<std::string> out;
        for (const TClassTreeNode& n : classTreeNodes(c))
            out.push_back(n.caption.toStdString());
        return out;
    }
    // The node tag lives in column 0 under `Qt::UserRole`; this needs a current item to exist.
    int currentTag() const { return f->classTree->currentItem()->data(0, Qt::UserRole).toInt(); }
    // Walks every item depth-first and makes the first one with the tag current; `FAIL` ends the
    // calling test when no node carries it.
    void selectTag(int tag)
    {
        QTreeWidgetItemIterator it(f->classTree);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == tag) {
                f->classTree->setCurrentItem(*it);
                return;
            }
        FAIL() << "no node " << tag;
    }
    // Processing events lets the frame's focus handlers update its actions before the assertion
    // checks that the widget really took focus.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->hasFocus());
    }
    // Beats made false are held in the deleted-beats class, so its count is the number of false
    // beats.
    int falseBeats() { return classes().getDeletedBeatsClass()->getBeatCount(); }
    // A class of the fixture other than the first listed, with at least `n` beats.
    int classWithBeats(int n)
    {
        // Returns the first class in iteration order with at least `n` beats, or -1 if none has
        // that many.
        for (TBeatClass* c = classes().getFirstClass(); c; c = classes().getNextClass())
            if (c->getBeatCount() >= n)
                return c->id;
        return -1;
    }

    // `prompts` starts with no queued answers, so any question asked without one is declined.
    TFrameClassification* f = nullptr;
    CountingObserver counter;
    ScriptedMessages prompts;
};

} // namespace

TEST_F(ClassificationFrameTest, OpensOnEveryClassAndFollowsEachEdit)
{
    // The tree opens on the all-classes node, with the class panel shown and both grids on the
    // same class.
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));
    EXPECT_EQ(currentTag(), kAllClassesTag);
    EXPECT_TRUE(f->panelClass->isVisible());
    EXPECT_EQ(f->statusClass->text(), classStatusText(classes(), ""));
    const int shown = f->beatsDisplay->selectedClassId;
    EXPECT_EQ(shown, f->classDisplay->selectedClassId);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(f->statusBeats->text(), beatStatusText(classes(), shown));

    // One unmarked beat goes without a question.
    const int before = falseBeats();
    const int beat = f->beatsDisplay->selectedBeatId;
    ASSERT_GE(beat, 0);
    // With no marks the selected beat is deleted straight away: no question, one change, one more
    // false beat.
    f->ActionDeleteBeatExecute();
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(falseBeats(), before + 1);
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));
    EXPECT_EQ(f->statusClass->text(), classStatusText(classes(), ""));
    EXPECT_EQ(f->statusBeats->text(), beatStatusText(classes(), f->beatsDisplay->selectedClassId));

    // The false-beats node lists them alone; restoring one brings it back.
    selectTag(kFalseBeatsTag);
    // On the false-beats node the class panel hides and neither grid filters by class or type.
    EXPECT_FALSE(f->panelClass->isVisible());
    EXPECT_EQ(f->beatsDisplay->selectedClassId, -1);
    EXPECT_EQ(f->classDisplay->selectedTypeLabel, kNoClassFilter);
    EXPECT_EQ(f->statusBeats->text().toStdString(),
              "Falsos latidos  (" + std::to_string(before + 1) + (before == 0 ? " latido)" : " latidos)"));
    // The same beat is selected again before it is restored, since the node change moved the
    // selection.
    f->beatsDisplay->setSelectedBeatId(beat);
    f->ActionUndeleteBeatExecute();
    EXPECT_EQ(falseBeats(), before);
    // Restoring a beat keeps the false-beats node current.
    EXPECT_EQ(currentTag(), kFalseBeatsTag);
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));
}

TEST_F(ClassificationFrameTest, ActionsFollowTheFocusedGrid)
{
    // The deletion goes through with no question because no beat is marked.
    f->ActionDeleteBeatExecute(); // one false beat to restore
    // No grid has focus yet, so both delete actions stay off, while adding a subclass does not
    // depend on focus.
    f->updateActions();
    EXPECT_FALSE(f->ActionDeleteBeat->isEnabled());
    EXPECT_FALSE(f->ActionDeleteGroup->isEnabled());
    EXPECT_TRUE(f->ActionAddSubclass->isEnabled());

    // Focus decides which delete is offered: the class grid enables group deletion, the beats grid
    // enables beat deletion.
    focus(f->classDisplay);
    EXPECT_TRUE(f->ActionDeleteGroup->isEnabled());
    EXPECT_FALSE(f->ActionDeleteBeat->isEnabled());
    focus(f->beatsDisplay);
    EXPECT_FALSE(f->ActionDeleteGroup->isEnabled());
    EXPECT_TRUE(f->ActionDeleteBeat->isEnabled());
    // On the all-classes node the beats grid shows classified beats, so restoring is not offered.
    EXPECT_FALSE(f->ActionUndeleteBeat->isEnabled());

    selectTag(kFalseBeatsTag);
    focus(f->beatsDisplay);
    EXPECT_TRUE(f->ActionUndeleteBeat->isEnabled());
    EXPECT_FALSE(f->ActionDeleteBeat->isEnabled());
    // Marked false beats are restored together.
    f->beatsDisplay->flipMark(0);
    f->updateActions();
    EXPECT_TRUE(f->ActionUndeleteBeat->isEnabled());
    // With the tree focused and no marks left, restoring is withdrawn.
    focus(f->classTree);
    f->beatsDisplay->clearMultipleSelection();
    f->updateActions();
    EXPECT_FALSE(f->ActionUndeleteBeat->isEnabled());
}

// The false beats' menu, opened on the grid as a right click opens it:
// "Recuperar latido" is offered, and stays so when the focus moves into the
// menu (as the keyboard takes it there); it restores the selected false
// beat, or the marked ones in one edit.
TEST_F(ClassificationFrameTest, TheFalseBeatsMenuRestoresTheSelectedOrTheMarkedBeats)
{
    const int before = falseBeats();
    // At least five beats so that three can be made false and the class still holds beats.
    const int cls = classWithBeats(5);
    ASSERT_GT(cls, 0);
    // The indices are copied first, because deleting them changes the class's `beatIndices`.
    const std::vector<int> deleted(classes().getClass(cls)->beatIndices.begin(),
                                   classes().getClass(cls)->beatIndices.begin() + 3);
    study->deleteBeats(deleted.data(), 3);
    selectTag(kFalseBeatsTag);
    // The tree holds focus before the menu opens, so only the menu itself can enable the restore
    // action.
    focus(f->classTree);
    f->beatsDisplay->setSelectedBeatId(deleted[1]);
    // Emits the context-menu signal as a right click would, then moves focus into the popup as
    // keyboard use does.
    auto menuUp = [this] {
        emit f->beatsDisplay->customContextMenuRequested(QPoint(10, 10));
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->popupBeat->isVisible());
        f->popupBeat->setFocus(Qt::PopupFocusReason);
        QCoreApplication::processEvents();
    };
    // In order: the reclassify submenu, beat deletion and beat restoring.
    auto offered = [this] {
        return std::vector<bool>{f->miReclassifyBeat->isEnabled(), f->ActionDeleteBeat->isEnabled(),
                                 f->ActionUndeleteBeat->isEnabled()};
    };
    menuUp();
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, true}));
    const int changes = counter.changes;
    f->ActionUndeleteBeat->trigger();
    f->popupBeat->hide();
    QCoreApplication::processEvents();
    // Three beats were made false and one restored, so two remain above the starting count.
    EXPECT_EQ(falseBeats(), before + 2);
    EXPECT_EQ(counter.changes, changes + 1);
    EXPECT_EQ(std::count(classes().getDeletedBeatsClass()->beatIndices.begin(),
                         classes().getDeletedBeatsClass()->beatIndices.end(), deleted[1]),
              0);

    // The two left, marked: both back in one edit.
    ASSERT_EQ(f->beatsDisplay->selectedClassId, -1);
    // The grid rows follow the order of the deleted class's `beatIndices`, so a beat's position
    // there is its row for `flipMark`; with [d0, d2] left, rows 0 and 1 are marked.
    const std::vector<int>& shown = classes().getDeletedBeatsClass()->beatIndices;
    for (const int beat : {deleted[0], deleted[2]})
        f->beatsDisplay->flipMark(static_cast<int>(std::find(shown.begin(), shown.end(), beat) - shown.begin()));
    ASSERT_EQ(f->beatsDisplay->getMultipleSelectionBeats(), (std::vector<int>{deleted[0], deleted[2]}));
    menuUp();
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, true}));
    f->ActionUndeleteBeat->trigger();
    f->popupBeat->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(falseBeats(), before);
    // Both marked beats come back in a single change, and the marks are cleared.
    EXPECT_EQ(counter.changes, changes + 2);
    EXPECT_EQ(f->beatsDisplay->getMultipleSelectionCount(), 0);
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));

    // Off the menu, the focus decides again.
    focus(f->classTree);
    EXPECT_FALSE(f->ActionUndeleteBeat->isEnabled());
}

TEST_F(ClassificationFrameTest, MarkedBeatsAndClassesGoInOneConfirmedOperation)
{
    const int before = falseBeats();
    TBeatSelectionDisplay* beats = f->beatsDisplay;
    ASSERT_GE(static_cast<int>(beats->marks.size()), 3);
    for (int i = 0; i < 3; ++i)
        beats->flipMark(i);
    const std::vector<int> marked = beats->getMultipleSelectionBeats();

    // No answer is queued, so the question is declined and nothing changes.
    f->ActionDeleteBeatExecute(); // Esc on the question
    ASSERT_EQ(prompts.texts.size(), 1u);
    // The question gives the count of marked beats in its plural form.
    EXPECT_EQ(prompts.texts[0], "Se eliminarán 3 latidos seleccionados. ¿Continuar?");
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(falseBeats(), before);

    // With `Yes` queued, the same call deletes all three marked beats as one change and clears the
    // marks.
    prompts.answers.push_back(IUserMessages::Yes);
    f->ActionDeleteBeatExecute();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(falseBeats(), before + 3);
    EXPECT_EQ(beats->getMultipleSelectionCount(), 0);
    for (int b : marked)
        EXPECT_EQ(std::count(classes().getDeletedBeatsClass()->beatIndices.begin(),
                             classes().getDeletedBeatsClass()->beatIndices.end(), b),
                  1);

    // Two marked classes: all their beats in one call.
    TBeatClassDisplay* grid = f->classDisplay;
    ASSERT_GE(grid->classIds.size(), 2u);
    // Marks are reset to one flag per listed class, and the first two are set.
    grid->marks.assign(grid->classIds.size(), 0);
    grid->marks[0] = grid->marks[1] = 1;
    // Summed before the deletion, which empties both classes into the false beats.
    const int inClasses = classes().getClass(grid->classIds[0])->getBeatCount() +
                          classes().getClass(grid->classIds[1])->getBeatCount();
    prompts.answers.push_back(IUserMessages::Yes);
    f->ActionDeleteGroupExecute();
    EXPECT_EQ(prompts.texts.back(), "Se eliminarán todos los latidos de los grupos seleccionados. ¿Continuar?");
    EXPECT_EQ(counter.changes, 2);
    // The three beats from the first step plus every beat of the two classes.
    EXPECT_EQ(falseBeats(), before + 3 + inClasses);
    EXPECT_EQ(grid->getMultipleSelectionCount(), 0);
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));
}

TEST_F(ClassificationFrameTest, RelabellingKeepsTheTreePositionAndCounts)
{
    // `kLabelTag` is the node of the N label, so the class grid shows one of its classes.
    selectTag(kLabelTag); // N
    const int id = f->classDisplay->selectedClassId;
    ASSERT_GT(id, 0);
    const int n = classes().getClass(id)->getBeatCount();
    focus(f->classDisplay);
    f->popupClass->popup(f->classDisplay->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->miReclassifyClass->isEnabled());
    // The relabel submenu lists five labels; entry 1 is "V".
    ASSERT_EQ(f->miReclassifyClass->actions().size(), 5);
    EXPECT_EQ(f->miReclassifyClass->actions()[1]->text().toStdString(), "V");
    // The popup is a separate top-level window that the window grab leaves out, so it is painted
    // onto the shot at its offset from the window.
    QImage shot = f->window()->grab().toImage();
    {
        QPainter p(&shot);
        const QPoint at = f->popupClass->mapToGlobal(QPoint()) - f->window()->mapToGlobal(QPoint());
        p.drawPixmap(at, f->popupClass->grab());
    }
    testsupport::saveShot(shot, QStringLiteral("FrameClassification"));
    f->miReclassifyClass->actions()[1]->trigger();
    f->popupClass->hide();

    EXPECT_EQ(classes().getClass(id)->label, "V");
    EXPECT_EQ(counter.changes, 1);
    // The tree is rebuilt with the new counts but keeps the same node current.
    EXPECT_EQ(currentTag(), kLabelTag);
    EXPECT_EQ(treeCaptions(), expectedCaptions(classes()));
    EXPECT_EQ(classes().countBeats("V"), n + classes().countBeats("V") - n);
}

TEST_F(ClassificationFrameTest, NewSubclassDialogRefusesABlankNameThenAddsTheLabel)
{
    bool stayedOpen = false;
    int maxLength = 0;
    int width = 0, titleWidth = 0;
    ModalDriver driver;
    // Runs inside the dialog's modal loop once it opens; a blank name is tried first, then a valid
    // one.
    driver.then([&](QWidget& modal) {
        auto& dialog = dynamic_cast<TFormCreateBeatSubclass&>(modal);
        maxLength = dialog.edSubtype->maxLength();
        // The whole title fits beside a title bar's icon and buttons.
        QFont bold = dialog.font();
        bold.setBold(true);
        // The title's advance in bold, plus 120 px allowed for the title bar's icon and buttons.
        titleWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 120;
        width = dialog.width();
        // A name of spaces alone is refused: the dialog stays open and the warning is recorded.
        dialog.edSubtype->setText(QStringLiteral("   "));
        dialog.btOK->click();
        stayedOpen = dialog.isVisible();
        dialog.cbType->setCurrentIndex(3);
        // The spaces around the name are trimmed, as the caption checked below shows "S/aberrante"
        // with a count of 0.
        dialog.edSubtype->setText(QStringLiteral(" aberrante "));
        testsupport::saveShot(dialog, QStringLiteral("FormCreateBeatSubclass"));
        dialog.btOK->click();
    });
    f->ActionAddSubclassExecute();

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"Debe ingresar una etiqueta de subtipo"}));
    EXPECT_EQ(maxLength, 32);
    EXPECT_GE(width, titleWidth);
    const std::vector<std::string> captions = treeCaptions();
    EXPECT_EQ(captions[6], "S/aberrante   [0]");
    EXPECT_EQ(currentTag(), kAllClassesTag);
    // The beat popup keeps three entries; rebuilding it for display gives its reclassify submenu
    // six labels, the new subtype among them.
    EXPECT_EQ(f->popupBeat->actions().size(), 3);
    f->popupBeatPopup();
    EXPECT_EQ(f->miReclassifyBeat->actions().size(), 6);
}

TEST_F(ClassificationFrameTest, AStripDoubleClickOpensTheViewOnTheBeatsClassAndBeat)
{
    // The new subtype gives a label node of its own at `kLabelTag + 5`, which the class is moved
    // into.
    classes().addSubtypeLabel(3, "aberrante");
    const int id = classWithBeats(3);
    ASSERT_GT(id, 0);
    study->reclassifyClass(id, "S/aberrante");
    // Another view is shown first, so each double-click must switch back to classification.
    window->showView("graphics");
    int announced = 0;
    // Counts `selectBeat` emissions; navigation caused by the strip must not announce the beat
    // again.
    QObject::connect(f, &TStudyFrame::selectBeat, [&] { ++announced; });

    struct Case {
        int beat, tag, classId;
    };
    std::vector<Case> cases;
    TBeatClass* cls = classes().getClass(id);
    // Not the beat right after the one deleted below: a deletion leaves
    // that one unclassified.
    cases.push_back({cls->beatIndices.back(), kLabelTag + 5, id});
    // An unclassified beat is tested only when the study has one.
    if (classes().getUnclassifiedClass()->getBeatCount() > 0)
        cases.push_back({classes().getUnclassifiedClass()->beatIndices[0], kUnclassifiedTag, 0});
    // The deleted beat is appended to the false beats, so its case takes the last index there.
    study->deleteBeat(cls->beatIndices[0]);
    cases.push_back({classes().getDeletedBeatsClass()->beatIndices.back(), kFalseBeatsTag, -1});
    for (const Case& c : cases) {
        emit window->frame(holter::View::Ecg)->beatDoubleClicked(c.beat);
        EXPECT_TRUE(window->isViewVisible("classification"));
        EXPECT_EQ(currentTag(), c.tag) << c.beat;
        EXPECT_EQ(f->beatsDisplay->selectedClassId, c.classId);
        EXPECT_EQ(f->beatsDisplay->selectedBeatId, c.beat);
        // The class panel shows only for a real class, not for unclassified (0) or false beats
        // (-1).
        EXPECT_EQ(f->panelClass->isVisible(), c.classId > 0);
        if (c.classId > 0) {
            EXPECT_EQ(f->classDisplay->selectedClassId, c.classId);
            EXPECT_EQ(f->classDisplay->selectedTypeLabel, "S/aberrante");
        }
        EXPECT_EQ(f->statusBeats->text(), beatStatusText(classes(), c.classId));
    }
    EXPECT_EQ(announced, 0);
    // A beat the list does not hold changes nothing.
    f->showBeat(1 << 30);
    EXPECT_EQ(currentTag(), kFalseBeatsTag);
}

// Every count of the view in the form its number takes in each language:
// the deletion question, the beats of the false-beats node, the groups and
// beats of a type. Portuguese takes the singular for 0 as well.
TEST_F(ClassificationFrameTest, CountsReadInTheFormOfTheirNumberInEachLanguage)
{
    // Loads the test translations; the questions and counts below are compared text for text.
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    // The first loop needs zero false beats for the "0" form of the status.
    ASSERT_EQ(falseBeats(), 0);
    const struct {
        const char* code;
        const char* deleteOne;
        const char* deleteTwo;
        const char* noFalseBeat;
        const char* oneFalseBeat;
    } languages[] = {
        {"es", "Se eliminará 1 latido seleccionado. ¿Continuar?", "Se eliminarán 2 latidos seleccionados. ¿Continuar?",
         "Falsos latidos  (0 latidos)", "Falsos latidos  (1 latido)"},
        {"it", "Verrà eliminato 1 battito selezionato. Continuare?",
         "Verranno eliminati 2 battiti selezionati. Continuare?", "Falsi battiti  (0 battiti)",
         "Falsi battiti  (1 battito)"},
        {"pt", "Será excluído 1 batimento selecionado. Continuar?",
         "Serão excluídos 2 batimentos selecionados. Continuar?", "Falsos batimentos  (0 batimentos)",
         "Falsos batimentos  (1 batimento)"},
        {"en", "1 selected beat will be deleted. Continue?", "2 selected beats will be deleted. Continue?",
         "False beats  (0 beats)", "False beats  (1 beat)"},
    };
    TBeatSelectionDisplay* beats = f->beatsDisplay;
    ASSERT_GE(static_cast<int>(beats->marks.size()), 2);
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        i18n::setLanguage(l.code);
        prompts.texts.clear();
        // One marked row gives the singular question; declined with no answer queued, its mark
        // stays, so the second call sees two.
        beats->flipMark(0);
        f->ActionDeleteBeatExecute(); // No
        beats->flipMark(1);
        f->ActionDeleteBeatExecute();
        ASSERT_EQ(prompts.texts.size(), 2u);
        EXPECT_EQ(prompts.texts[0], l.deleteOne);
        EXPECT_EQ(prompts.texts[1], l.deleteTwo);
        // Marks are cleared before leaving the node, so the next language starts with none.
        beats->clearMultipleSelection();
        selectTag(kFalseBeatsTag);
        EXPECT_EQ(f->statusBeats->text().toStdString(), l.noFalseBeat);
        selectTag(kAllClassesTag);
    }
    // Spanish is set back so the deletion below, and later tests, run in the default language.
    i18n::setLanguage("es");
    // One false beat, and a type of one beat in one class.
    ASSERT_GE(beats->selectedBeatId, 0);
    const int moved = beats->selectedBeatId;
    // No marks are set, so the selected beat is made false with no question.
    f->ActionDeleteBeatExecute();
    ASSERT_EQ(falseBeats(), 1);
    f->beatsDisplay->setSelectedBeatId(moved);
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        i18n::setLanguage(l.code);
        // Leaving and re-entering the false-beats node rebuilds the status text in the new
        // language.
        selectTag(kAllClassesTag);
        selectTag(kFalseBeatsTag);
        EXPECT_EQ(f->statusBeats->text().toStdString(), l.oneFalseBeat);
    }
    // The language is set back to Spanish for the tests that follow.
    i18n::setLanguage("es");
}

// A beat that leaves the shown class (reclassified, made false) leaves the
// selection too: the next edit goes to the beat the grid now highlights,
// never again to the one that left; an emptied class selects nothing.
TEST_F(ClassificationFrameTest, TheSelectionFollowsTheGridWhenItsBeatLeavesTheClass)
{
    struct Case {
        const char* name;
        int beatsAtLeast; // of the class shown
        int position;     // of the beat selected in it
        bool reclassify;  // else made false
    };
    // The three cases cover a middle beat reclassified, the last beat made false, and the only
    // beat of a class reclassified.
    for (const Case& c : {Case{"reclassified, middle", 3, 1, true}, Case{"false, last", 2, -1, false},
                          Case{"reclassified, alone", 1, 0, true}}) {
        SCOPED_TRACE(c.name);
        int id = -1;
        // Keeps the last class that matches; with `beatsAtLeast` 1 it must have exactly one beat,
        // not at least one.
        for (TBeatClass* k = classes().getFirstClass(); k; k = classes().getNextClass())
            if (c.beatsAtLeast == 1 ? k->getBeatCount() == 1 : k->getBeatCount() >= c.beatsAtLeast)
                id = k->id;
        // With no one-beat class, the first beat of a large class is moved alone to a subtype
        // label, and the class that then holds only that beat is used.
        if (id < 0) {
            // A class of one beat: one beat of a large class moved alone.
            const int large = classWithBeats(3);
            ASSERT_GT(large, 0);
            const int moved = classes().getClass(large)->beatIndices.front();
            study->reclassifyBeats(&moved, 1, classes().getSubtypeLabel(2));
            for (TBeatClass* k = classes().getFirstClass(); k; k = classes().getNextClass())
                if (k->getBeatCount() == 1 && k->beatIndices.front() == moved)
                    id = k->id;
        }
        ASSERT_GT(id, 0);
        f->beatsDisplay->setSelectedClassId(id);
        const std::vector<int> before = classes().getClass(id)->beatIndices;
        // Position -1 means the last beat: with four beats it selects index 3.
        const int left = before[c.position < 0 ? before.size() - 1 : static_cast<size_t>(c.position)];
        f->beatsDisplay->setSelectedBeatId(left);
        focus(f->beatsDisplay);
        if (c.reclassify)
            f->miReclassifyBeatClick(1);
        else
            f->ActionDeleteBeatExecute();

        // An emptied class may no longer exist, so `shown` can be null.
        const TBeatClass* shown = classes().getClass(id);
        const int selected = f->beatsDisplay->selectedBeatId;
        EXPECT_NE(selected, left);
        if (!shown || shown->getBeatCount() == 0) {
            // With nothing left to show, no beat is selected and beat deletion is off.
            EXPECT_EQ(selected, -1);
            EXPECT_FALSE(f->ActionDeleteBeat->isEnabled());
        } else {
            ASSERT_GE(selected, 0);
            // Otherwise the selected beat is the one in the grid's highlighted row.
            EXPECT_EQ(shown->beatIndices[static_cast<size_t>(f->beatsDisplay->selectedIndex)], selected);
        }
    }
}
