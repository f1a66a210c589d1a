#pragma once
// The events view: the study's user events listed, added, edited and
// deleted; choosing one moves the strip to it.
#include "views/ui/studyFrame.h"

class QAction;
class QTreeWidget;
class TFormEventEditor;

class TFrameEvents : public TStudyFrame {
    Q_OBJECT
public:
    // Events are added and edited through the given editor.
    TFrameEvents(QWidget* owner, TFormEventEditor& FormEventEditor);

    void setStudy(THolterStudy* study) override;
    void refresh() override;

    void newEvent();
    void editEvent();
    void deleteEvent();

    THolterStudy* study = nullptr;
    double recordingStart = 0;
    QTreeWidget* listEvents;
    QAction* ActionNew;
    QAction* ActionEdit;
    QAction* ActionDelete;

private:
    TFormEventEditor& FormEventEditor;

    void updateActions();
    int recordingLength() const;
};
