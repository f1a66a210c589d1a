#pragma once
// The arrhythmia view: a tree of rhythm-event kinds with their counts and
// the list of the events of the chosen kind; choosing an event moves the
// ECG strip to it. A pause can be taken out of the pause results.
#include "views/ui/studyFrame.h"

#include <memory>

class QAction;
class QListWidget;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;

class TFrameArrhythmia : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameArrhythmia(QWidget* owner);
    ~TFrameArrhythmia() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;
    void fillEventList();

    void listArrhythmiaSelectItem();
    void miDeleteEventClick();

    QToolBar* ToolBar1;
    QTreeWidget* treeArrhythmia;
    QSplitter* Splitter1;
    QListWidget* listArrhythmia;
    QMenu* PopupMenu1;
    QAction* miDeleteEvent;

    THolterStudy* study = nullptr;
    double recordingStart = 0.0; // days since 1899-12-30

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The code of the selected node, or none.
    bool selectedCode(int& code) const;
    void fitTree();
    bool treeSized = false; // the user placed the splitter
    template <class Handler>
    void guarded(Handler&& handler);

};
