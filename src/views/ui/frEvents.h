#pragma once
// The events view: the study's user events listed, added, edited and
// deleted; choosing one moves the strip to it.
#include "views/ui/studyFrame.h"

class QAction;
class QTreeWidget;
enum class StudyEdit;

class TFrameEvents : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameEvents(QWidget* owner);

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveAndShow(StudyEdit edit);
    void updateActions();
    int recordingLength() const;
    void fitColumns();
};
