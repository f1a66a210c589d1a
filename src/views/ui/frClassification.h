#pragma once
// The beat-class view: a tree of labels chooses which classes the class grid
// lists, the beat grid shows the beats of the chosen class, and from the two
// grids the user relabels beats or classes, marks them false or restores
// false beats. Every edit is a study operation; the study's notification
// then rebuilds the view.
#include "views/beatColorCodes.h"
#include "views/ui/studyFrame.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TBeatClassDisplay;
class TBeatSelectionDisplay;

class TFrameClassification : public TStudyFrame {
    Q_OBJECT
public:
    // The beats are drawn in the given colours.
    TFrameClassification(QWidget* owner, holter::BeatColors beatColors);
    ~TFrameClassification() override;

    void setStudy(THolterStudy* study) override;
    void refresh() override;
    void showBeat(int beatIndex) override;

    // Runs the enabling of the four actions (focus changes, menus opening).
    void updateActions();

    QToolBar* ToolBar1;
    QTreeWidget* classTree;
    QWidget* panelClass;
    TBeatClassDisplay* classDisplay;
    QLabel* statusClass;
    QSplitter* splitter;
    QWidget* panelBeats;
    TBeatSelectionDisplay* beatsDisplay;
    QLabel* statusBeats;
    QMenu* popupBeat;
    QMenu* miReclassifyBeat;
    QMenu* popupClass;
    QMenu* miReclassifyClass;
    QAction* ActionDeleteBeat;
    QAction* ActionUndeleteBeat;
    QAction* ActionDeleteGroup;
    QAction* ActionAddSubclass;

    THolterStudy* study = nullptr;

    void ActionDeleteBeatExecute();
    void ActionUndeleteBeatExecute();
    void ActionDeleteGroupExecute();
    void ActionAddSubclassExecute();
    void miReclassifyBeatClick(int labelIndex);
    void miReclassifyClassClick(int labelIndex);
    void popupBeatPopup();
    void popupClassPopup();

private:
    void buildClassTree();
    void selectFirstNode();
    void classTreeChange();
    void classDisplaySelectClass();
    void beatsDisplaySelectBeat();
    void updateClassStatus();
    void updateBeatStatus();
    void fillLabelMenu(QMenu* menu, void (TFrameClassification::*click)(int));
    void showClassPanel(bool show);
    QTreeWidgetItem* nodeWithTag(int tag) const;
    template <class Handler>
    void guarded(Handler&& handler);
    // The grid the edits apply to: the one whose menu is up, else the
    // focused one.
    bool gridInUse(const QWidget* grid) const;
    // The beat grid's marked beats, their marks cleared, or else its
    // selected beat alone; none without either.
    std::vector<int> beatsToEdit();

    const holter::BeatColors beatColors;
    QMetaObject::Connection focusWatch;
    QWidget* menuGrid = nullptr; // whose pop-up menu is up
};
