#pragma once
// What every view of the study window is to the window: a widget bound to
// the study, rebuilt and pointed at a beat on request, announcing what the
// user selects. A frame keeps the study as a pointer only; one that follows
// the study's changes does so through followStudy, and is taken off the
// study when the window leaves it (before the study closes) or when the
// frame goes, whichever comes first.
#include <QWidget>

#include <functional>
#include <memory>

class THolterStudy;
class TLinearEcgDisplay;

namespace holter {
class TStudyFollower;
}

class TStudyFrame : public QWidget {
    Q_OBJECT
public:
    explicit TStudyFrame(QWidget* owner);
    ~TStudyFrame() override;

    virtual void setStudy(THolterStudy* study) = 0;
    virtual void refresh() {}
    // Refreshes now, or, while the frame is hidden, as it is shown again:
    // the hidden views are not rebuilt after every edit.
    void refreshWhenShown();
    // The study is closing: nothing left to refresh from or to follow.
    void leaveStudy();
    void setVisible(bool visible) override;
    virtual void showBeat(int beatIndex) { (void)beatIndex; }
    // Before the window closes, another view takes this one's place or the
    // report is made: unsaved work is saved or dropped as the user answers;
    // false keeps things as they are (the user went back to the work, or it
    // could not be saved).
    virtual bool queryClose() { return true; }
    // The study closes next: let go of what reads its signal.
    virtual void studyClosing() {}
    // The study's recording start was corrected: the clock times shown
    // follow it.
    virtual void recordingStartChanged(THolterStudy& study) { (void)study; }

    // The ECG frame's strip, which the window scrolls to what other views
    // select; null in every other frame.
    virtual TLinearEcgDisplay* ecgDisplay() { return nullptr; }
    // The ECG frame's "ECG filtrado" state, which the report follows.
    virtual bool ecgFiltered() const { return false; }

signals:
    // What the user selects in the frame, which the window passes on to the
    // other views; each frame keeps its own selection.
    void selectBeat(int beatId);
    void selectTime(double time);           // date-time, days since 1899-12-30
    void selectEvent(int index);            // into the study's events
    void selectSpan(double start, double end); // s from the recording start
    // The ECG strip: an event was marked; a beat was double-clicked.
    void eventAdded();
    void beatDoubleClicked(int beatId);

protected:
    // What the frame does on the study's changes and on its new results
    // (either may be empty), from now until it leaves the study; a second
    // call replaces the first.
    void followStudy(THolterStudy& study, std::function<void()> onChange, std::function<void()> onResults);

private:
    bool refreshPending = false;
    std::unique_ptr<holter::TStudyFollower> follower;
};
