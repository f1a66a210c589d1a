/*
 * Builds the classification frame: a tree of nodes chooses what two grids show, the class grid
 * filtered by type label and the beat grid of one class. Choosing a beat emits selectBeat. Edits
 * (reclassify, delete, restore) go through study methods, and the frame rebuilds its tree and
 * status through refresh, which setStudy registers with followStudy. Each handler runs inside
 * guarded. Whether an action is enabled depends on which grid is in use: the focused grid, or,
 * while a context menu is up, the grid the menu was opened on.
 */
#include "views/ui/frClassification.h"

#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "platform/i18n.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "platform/uiText.h"
#include "views/beatColorCodes.h"
#include "views/classificationTree.h"
#include "views/studyResults.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/frameParts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

using namespace holter;

namespace {

// Lays content over a sunken status label inside parent; content takes all the extra height.
// Returns parent.
QWidget* statusPanel(QWidget* parent, QWidget* content, QLabel* status)
{
    auto* l = new QVBoxLayout(parent);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(content, 1);
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    status->setContentsMargins(4, 1, 4, 1);
    l->addWidget(status);
    return parent;
}

} // namespace

template <class Handler>
void TFrameClassification::guarded(Handler&& handler)
{
    // Runs the handler under a guard that shows messages on this frame, with "Error no
    // especificado" passed as its text.
    holter::guarded(HandlerGuard::showing(this, uiText("Error no especificado")), std::forward<Handler>(handler));
}

// The colours are only applied to the grids in setStudy, once a classification exists.
TFrameClassification::TFrameClassification(QWidget* owner, holter::BeatColors beatColors)
    : TStudyFrame(owner), beatColors(std::move(beatColors))
{
    setObjectName(QStringLiteral("classification"));
    // This action and ActionDeleteGroup share a caption: this one sits in the beat menu and
    // deletes beats, the other sits in the class menu and deletes whole groups.
    ActionDeleteBeat = new QAction(uiText("Falso(s) latido(s)"), this);
    ActionUndeleteBeat = new QAction(uiText("Recuperar latido"), this);
    ActionDeleteGroup = new QAction(uiText("Falso(s) latido(s)"), this);
    ActionAddSubclass = new QAction(uiText("Crear subclase..."), this);
    ActionAddSubclass->setToolTip(uiText("Crear una nueva subclase de latidos"));
    connect(ActionDeleteBeat, &QAction::triggered, this, [this] { guarded([this] { ActionDeleteBeatExecute(); }); });
    connect(ActionUndeleteBeat, &QAction::triggered, this,
            [this] { guarded([this] { ActionUndeleteBeatExecute(); }); });
    connect(ActionDeleteGroup, &QAction::triggered, this, [this] { guarded([this] { ActionDeleteGroupExecute(); }); });
    connect(ActionAddSubclass, &QAction::triggered, this, [this] { guarded([this] { ActionAddSubclassExecute(); }); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(ActionAddSubclass);

    classTree = new QTreeWidget(this);
    classTree->setObjectName(QStringLiteral("classTree"));
    classTree->setHeaderHidden(true);
    // Long captions scroll sideways rather than being cut short.
    classTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    classTree->header()->setStretchLastSection(false);
    // Scaled to the font from 177; buildClassTree widens the tree further when its captions need
    // more room.
    classTree->setFixedWidth(holter::fontScaled(*this, 177));
    classTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    classTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(classTree, &QTreeWidget::currentItemChanged, this, [this] { guarded([this] { classTreeChange(); }); });

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    panelClass = new QWidget(splitter);
    classDisplay = new TBeatClassDisplay;
    classDisplay->setObjectName(QStringLiteral("classDisplay"));
    classDisplay->setCellSize(50);
    statusClass = new QLabel;
    statusPanel(panelClass, classDisplay, statusClass);
    panelBeats = new QWidget(splitter);
    beatsDisplay = new TBeatSelectionDisplay;
    beatsDisplay->setObjectName(QStringLiteral("beatsDisplay"));
    beatsDisplay->setCellSize(50);
    statusBeats = new QLabel;
    statusPanel(panelBeats, beatsDisplay, statusBeats);
    splitter->addWidget(panelClass);
    splitter->addWidget(panelBeats);
    splitter->setStretchFactor(1, 1);
    // The starting widths are 248 and 600; stretch factor 1 gives the beat panel any width beyond
    // that.
    splitter->setSizes({248, 600});
    connect(classDisplay, &TBeatClassDisplay::OnSelectClass, this,
            [this] { guarded([this] { classDisplaySelectClass(); }); });
    connect(beatsDisplay, &TBeatSelectionDisplay::OnSelectBeat, this,
            [this] { guarded([this] { beatsDisplaySelectBeat(); }); });

    popupBeat = new QMenu(this);
    miReclassifyBeat = popupBeat->addMenu(uiText("Reclasificar latido(s)"));
    popupBeat->addAction(ActionDeleteBeat);
    popupBeat->addAction(ActionUndeleteBeat);
    popupClass = new QMenu(this);
    miReclassifyClass = popupClass->addMenu(uiText("Reclasificar grupo(s)"));
    popupClass->addAction(ActionDeleteGroup);
    connect(popupBeat, &QMenu::aboutToShow, this, [this] { guarded([this] { popupBeatPopup(); }); });
    connect(popupClass, &QMenu::aboutToShow, this, [this] { guarded([this] { popupClassPopup(); }); });
    // A right click focuses the grid (the grids take the focus on any
    // press), and its menu's items are those of that grid while the menu is
    // up, wherever the focus goes meanwhile (the menu itself takes it once
    // the keyboard moves in it, or the window is not the active one).
    for (auto [grid, menu] : {std::pair<QWidget*, QMenu*>{classDisplay, popupClass}, {beatsDisplay, popupBeat}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, menu](const QPoint& p) {
            grid->setFocus(Qt::MouseFocusReason);
            menuGrid = grid;
            menu->popup(grid->mapToGlobal(p));
        });
        // After the item chosen has run.
        connect(
            menu, &QMenu::aboutToHide, this,
            [this] {
                menuGrid = nullptr;
                // With menuGrid cleared, the actions follow the focus again.
                updateActions();
            },
            Qt::QueuedConnection);
    }
    // The connection is kept so the destructor can cut it before the children are destroyed.
    focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { updateActions(); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(classTree);
    body->addWidget(splitter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);
    updateActions();
}

TFrameClassification::~TFrameClassification()
{
    // The children go after this part of the frame: their focus changes
    // must not reach it.
    disconnect(focusWatch);
}

// study is dereferenced without a check, so s must not be null. Both grids get the same colour for
// each label. Building the tree and selecting its first node then set up what the grids show.
void TFrameClassification::setStudy(THolterStudy* s)
{
    study = s;
    followStudy(*study, [this] { refresh(); }, {});
    classDisplay->setBeatClassification(study->classification);
    beatsDisplay->setBeatClassification(study->classification);
    for (const auto& [label, colour] : beatColors) {
        beatsDisplay->setColorCode(label, colour);
        classDisplay->setColorCode(label, colour);
    }
    buildClassTree();
    selectFirstNode();
}

void TFrameClassification::selectFirstNode()
{
    if (QTreeWidgetItem* first = classTree->topLevelItem(0)) {
        // Signals are blocked so setCurrentItem does not run classTreeChange; it is called exactly
        // once below, and it returns at once when the tree is empty.
        const QSignalBlocker block(classTree);
        classTree->setCurrentItem(first);
    }
    classTreeChange();
}

void TFrameClassification::refresh()
{
    // Before any study is set there is nothing to redraw or count.
    if (!study)
        return;
    beatsDisplay->updateGraphic();
    classDisplay->updateGraphic();
    buildClassTree();
    updateClassStatus();
    updateBeatStatus();
}

void TFrameClassification::buildClassTree()
{
    // The selection is remembered by its pre-order position, not by item, because clear deletes
    // the items. For example, the fourth node stays selected if the new tree still has a fourth
    // node; otherwise nothing is current.
    std::vector<QTreeWidgetItem*> before = preOrder(classTree);
    int position = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] == classTree->currentItem())
            position = static_cast<int>(i);
    // Blocked so clearing and reselecting do not run classTreeChange; the grids keep their current
    // class and filter.
    const QSignalBlocker block(classTree);
    classTree->setUpdatesEnabled(false);
    classTree->clear();
    QTreeWidgetItem* root = nullptr;
    for (const TClassTreeNode& node : classTreeNodes(*study->classification)) {
        // Each non-child node becomes top level, and the first of them becomes root. Child nodes
        // go under root, or at top level if no root exists yet.
        auto* item = node.child && root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(classTree);
        item->setText(0, node.caption);
        item->setData(0, Qt::UserRole, node.tag);
        if (!node.child && !root)
            root = item;
    }
    if (position >= 0) {
        std::vector<QTreeWidgetItem*> after = preOrder(classTree);
        if (position < static_cast<int>(after.size()))
            classTree->setCurrentItem(after[static_cast<size_t>(position)]);
    }
    if (root)
        root->setExpanded(true);
    // The tree widens to its longest caption (counts grow, translations are
    // longer than the Spanish) rather than cutting it.
    const int scrollBar = classTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, classTree);
    // Example: a column hint of 200, a frame of 1 on each side and a 16-pixel scroll bar need 200
    // + 2 + 16 + 4 = 222, which exceeds the scaled 177 and so sets the width.
    const int needed =
        static_cast<const QAbstractItemView*>(classTree)->sizeHintForColumn(0) + 2 * classTree->frameWidth() + scrollBar + 4;
    classTree->setFixedWidth(std::max(holter::fontScaled(*this, 177), needed));
    classTree->setUpdatesEnabled(true);
}

void TFrameClassification::showClassPanel(bool show)
{
    panelClass->setVisible(show);
}

void TFrameClassification::classTreeChange()
{
    QTreeWidgetItem* node = classTree->currentItem();
    if (!study || !node)
        return;
    const int tag = node->data(0, Qt::UserRole).toInt();
    // The tags at and above kUnclassifiedTag hide the class panel. kUnclassifiedTag shows the
    // beats of class 0; the tags above it show class -1, the list where updateActions allows
    // restoring beats.
    if (tag >= kUnclassifiedTag) {
        classDisplay->setSelectedTypeLabel(kNoClassFilter);
        showClassPanel(false);
        beatsDisplay->setSelectedClassId(tag == kUnclassifiedTag ? 0 : -1);
    } else {
        std::string filter;
        // A label tag indexes labelList; a tag out of its range, or below kLabelTag, leaves the
        // filter empty.
        if (tag >= kLabelTag) {
            const std::vector<std::string> labels = labelList(*study->classification);
            const size_t k = static_cast<size_t>(tag - kLabelTag);
            if (k < labels.size())
                filter = labels[k];
        }
        classDisplay->setSelectedTypeLabel(filter);
        // The beat grid takes the class that the class grid holds once the new filter is set.
        beatsDisplay->setSelectedClassId(classDisplay->selectedClassId);
        showClassPanel(true);
    }
    updateClassStatus();
    updateBeatStatus();
}

void TFrameClassification::classDisplaySelectClass()
{
    // Keeps the beat grid on the class chosen in the class grid; popupClassPopup relies on this
    // equality.
    beatsDisplay->setSelectedClassId(classDisplay->selectedClassId);
    updateBeatStatus();
}

void TFrameClassification::beatsDisplaySelectBeat()
{
    emit selectBeat(beatsDisplay->selectedBeatId);
}

void TFrameClassification::updateClassStatus()
{
    if (study)
        statusClass->setText(classStatusText(*study->classification, classDisplay->selectedTypeLabel));
}

// The actions are enabled again whenever the shown class changes too, which
// the beat status follows.
void TFrameClassification::updateBeatStatus()
{
    if (study)
        statusBeats->setText(beatStatusText(*study->classification, beatsDisplay->selectedClassId));
    updateActions();
}

QTreeWidgetItem* TFrameClassification::nodeWithTag(int tag) const
{
    // Returns the first node in pre-order carrying the tag, or null when none does.
    for (QTreeWidgetItem* item : preOrder(classTree))
        if (item->data(0, Qt::UserRole).toInt() == tag)
            return item;
    return nullptr;
}

void TFrameClassification::showBeat(int beatIndex)
{
    // An unknown or negative index leaves the view as it is.
    if (!study || !study->beats)
        return;
    TBeat beat;
    if (beatIndex < 0 || !study->beats->getBeat(beatIndex, beat))
        return;
    WaitCursor wait;
    // Resume turns updates back on at every exit, including one by exception.
    setUpdatesEnabled(false);
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{this};
    // With the tree and both grids blocked, the selections made here run none of the frame's
    // handlers.
    const QSignalBlocker blockTree(classTree);
    const QSignalBlocker blockClasses(classDisplay);
    const QSignalBlocker blockBeats(beatsDisplay);
    const int c = beat.classId;
    // beatPlace gives the class filter to apply, whether the class panel shows, and the tag of the
    // tree node to select.
    const TBeatPlace place = beatPlace(*study->classification, c);
    if (place.setFilter)
        classDisplay->setSelectedTypeLabel(place.filter);
    showClassPanel(place.classPanel);
    if (QTreeWidgetItem* node = nodeWithTag(place.tag))
        classTree->setCurrentItem(node);
    classDisplay->setSelectedClassId(c);
    classDisplay->showSelection();
    beatsDisplay->setSelectedClassId(c);
    beatsDisplay->setSelectedBeatId(beatIndex);
    beatsDisplay->showSelection();
    updateClassStatus();
    updateBeatStatus();
}

bool TFrameClassification::gridInUse(const QWidget* grid) const
{
    // While a menu is open, only the grid it was opened on counts as in use, whatever has the
    // focus.
    return menuGrid ? menuGrid == grid : grid->hasFocus();
}

void TFrameClassification::updateActions()
{
    const bool beatsInUse = gridInUse(beatsDisplay);
    const int shown = beatsDisplay->selectedClassId;
    // Fields only: focus changes also come while the window closes, when the
    // classification has gone.
    const bool beatSelected = beatsDisplay->selectedBeatId >= 0;
    // Deleting needs a real class in the beat grid (shown >= 0) and a selected beat, even when
    // beats are marked.
    ActionDeleteBeat->setEnabled(beatsInUse && shown >= 0 && beatSelected);
    // The marked false beats, or the selected one.
    ActionUndeleteBeat->setEnabled(beatsInUse && shown < 0 &&
                                   (beatSelected || beatsDisplay->getMultipleSelectionCount() > 0));
    // Group deletion needs class id > 0, so class 0 is never deleted as a group.
    ActionDeleteGroup->setEnabled(gridInUse(classDisplay) && classDisplay->selectedClassId > 0);
    // Always enabled; ActionAddSubclassExecute checks the study itself.
    ActionAddSubclass->setEnabled(true);
}

void TFrameClassification::fillLabelMenu(QMenu* menu, void (TFrameClassification::*click)(int))
{
    // The menu is rebuilt each time it is about to show. clear deletes its old actions, so their
    // connections go with them.
    menu->clear();
    if (!study)
        return;
    const std::vector<std::string> labels = labelList(*study->classification);
    for (size_t k = 0; k < labels.size(); ++k) {
        QAction* item = menu->addAction(QString::fromStdString(labels[k]));
        item->setData(static_cast<int>(k));
        const int tag = static_cast<int>(k);
        // Each item passes its index in labelList; the click handler turns that index into a label
        // with getSubtypeLabel.
        connect(item, &QAction::triggered, this, [this, click, tag] { guarded([this, click, tag] { (this->*click)(tag); }); });
    }
}

void TFrameClassification::popupBeatPopup()
{
    fillLabelMenu(miReclassifyBeat, &TFrameClassification::miReclassifyBeatClick);
    miReclassifyBeat->setEnabled(gridInUse(beatsDisplay) && beatsDisplay->selectedClassId >= 0 &&
                                 beatsDisplay->selectedBeatId >= 0);
    updateActions();
}

void TFrameClassification::popupClassPopup()
{
    fillLabelMenu(miReclassifyClass, &TFrameClassification::miReclassifyClassClick);
    // Tests the beat grid's class, which classDisplaySelectClass keeps equal to the class grid's
    // choice.
    miReclassifyClass->setEnabled(gridInUse(classDisplay) && beatsDisplay->selectedClassId > 0);
    updateActions();
}

void TFrameClassification::miReclassifyBeatClick(int k)
{
    if (!study || beatsDisplay->selectedClassId < 0)
        return;
    const char* label = study->classification->getSubtypeLabel(k);
    // An index with no label does nothing.
    if (!label)
        return;
    WaitCursor wait;
    const std::vector<int> beats = beatsToEdit();
    if (!beats.empty())
        study->reclassifyBeats(beats.data(), static_cast<int>(beats.size()), label);
}

std::vector<int> TFrameClassification::beatsToEdit()
{
    // Marked beats take precedence and their marking is cleared. Otherwise the selected beat is
    // used alone; with neither, the result is empty and the caller does nothing.
    if (beatsDisplay->getMultipleSelectionCount() == 0)
        return beatsDisplay->selectedBeatId >= 0 ? std::vector<int>{beatsDisplay->selectedBeatId} : std::vector<int>{};
    std::vector<int> beats = beatsDisplay->getMultipleSelectionBeats();
    beatsDisplay->clearMultipleSelection();
    return beats;
}

void TFrameClassification::miReclassifyClassClick(int k)
{
    if (!study)
        return;
    const char* label = study->classification->getSubtypeLabel(k);
    if (!label)
        return;
    WaitCursor wait;
    // Marked classes take precedence over the single selected class, and their marking is cleared
    // before the study changes. Class 0 alone is never reclassified here.
    if (classDisplay->getMultipleSelectionCount() > 0) {
        const std::vector<int> classes = classDisplay->getMultipleSelectionClasses();
        classDisplay->clearMultipleSelection();
        study->reclassifyClasses(classes.data(), static_cast<int>(classes.size()), label);
    } else if (classDisplay->selectedClassId > 0) {
        study->reclassifyClass(classDisplay->selectedClassId, label);
    }
}

void TFrameClassification::ActionDeleteBeatExecute()
{
    if (!study || beatsDisplay->selectedClassId < 0)
        return;
    const int marked = beatsDisplay->getMultipleSelectionCount();
    // Only a marked set asks for confirmation; a single selected beat is deleted without asking.
    if (marked > 0) {
        // pluralId picks the singular or the plural text for the count in marked.
        const QString question = holter::viewTitle(
            i18n::pluralId("Se eliminará %i latido seleccionado. ¿Continuar?",
                           "Se eliminarán %i latidos seleccionados. ¿Continuar?"),
            marked);
        if (!userMessages().confirmDeletion(this, question))
            return;
    }
    WaitCursor wait;
    const std::vector<int> beats = beatsToEdit();
    if (!beats.empty())
        study->deleteBeats(beats.data(), static_cast<int>(beats.size()));
}

void TFrameClassification::ActionUndeleteBeatExecute()
{
    if (!study || beatsDisplay->selectedClassId >= 0)
        return;
    WaitCursor wait;
    const std::vector<int> beats = beatsToEdit();
    if (!beats.empty())
        study->undeleteBeats(beats.data(), static_cast<int>(beats.size()));
}

void TFrameClassification::ActionDeleteGroupExecute()
{
    if (!study)
        return;
    // Always asks, in the group or groups wording, before anything is changed.
    const bool marked = classDisplay->getMultipleSelectionCount() > 0;
    const QString question = marked ? uiText("Se eliminarán todos los latidos de los grupos seleccionados. ¿Continuar?")
                                    : uiText("Se eliminarán todos los latidos del grupo seleccionado. ¿Continuar?");
    if (!userMessages().confirmDeletion(this, question))
        return;
    WaitCursor wait;
    const std::vector<int> classes = marked ? classDisplay->getMultipleSelectionClasses()
                                            : std::vector<int>{classDisplay->selectedClassId};
    // The classes are turned into their beats first; the marking is cleared before deleteBeats
    // runs.
    const std::vector<int> beats = beatsOfClasses(*study->classification, classes);
    if (marked)
        classDisplay->clearMultipleSelection();
    if (!beats.empty())
        study->deleteBeats(beats.data(), static_cast<int>(beats.size()));
}

void TFrameClassification::ActionAddSubclassExecute()
{
    if (!study)
        return;
    TFormCreateBeatSubclass dialog(this);
    // An empty result means the dialog was cancelled, and nothing changes.
    const std::optional<TBeatSubclass> subclass = dialog.ask();
    if (!subclass)
        return;
    // The label is added to the classification directly, not through a study edit, so the frame
    // rebuilds its own tree and goes back to the first node.
    study->classification->addSubtypeLabel(subclass->typeCode, subclass->subtype.toUtf8().constData());
    buildClassTree();
    selectFirstNode();
}
