#pragma once
// The study window: one per open study, inside the main window's MDI area.
// It hosts every view of the view table (the ECG strip at the bottom, the
// beat data on the right, one main view in the rest), shows and hides them
// by name, runs the report commands, passes what one view selects on to the
// views that follow it, and on closing closes the study it holds (its
// analyses first) before its frames go.
#include "model/studyHandle.h"
#include "views/viewLayout.h"
#include "views/ui/studyWindowContext.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QSplitter;
class THolterStudy;
class TReportViewFrame;
class TStudyFrame;
namespace holter {
class TStudyFollower;
}

class TMDIChild : public QWidget {
    Q_OBJECT
public:
    using FrameFactory = std::function<TStudyFrame*(holter::View, QWidget* owner)>;

    // The window works with what `context` refers to, which outlives it;
    // `createFrame` makes each view's frame (tests give their own); the
    // report view's must be a TReportViewFrame.
    explicit TMDIChild(const TStudyWindowContext& context, QWidget* owner = nullptr, FrameFactory createFrame = {});
    ~TMDIChild() override;

    // Takes the study over and binds every frame to it; once, right after
    // construction. Should a frame fail, the window holds the study already.
    void setStudy(TStudyHandle study);

    // A view that takes the conclusion's place, or the report made, asks
    // about the conclusion's unsaved edits first, and goes back to them on
    // the user's word.
    void showView(holter::View view);
    void hideView(holter::View view);
    bool isViewVisible(holter::View view) const;
    // The same by the view's name ("graphics", ...); std::invalid_argument
    // names an unknown one.
    void showView(const std::string& name) { showView(holter::viewNamed(name)); }
    void hideView(const std::string& name) { hideView(holter::viewNamed(name)); }
    bool isViewVisible(const std::string& name) const { return isViewVisible(holter::viewNamed(name)); }
    // The report view's frame saves or prints the report it shows; with the
    // view hidden it generates the report first.
    void saveReport();
    void printReport();
    // The events view reads the study's events again.
    void updateEvents();
    // The study's recording start was corrected: every view's clock times,
    // and the report shown, follow it.
    void recordingStartChanged();

    // Closes the study, its analyses first; the window then holds no study.
    // Runs once, from the close.
    void FormClose();
    // The questions of the close asked ahead of it (the conclusion's unsaved
    // edits, corrections the disk refuses) and what they answer stored: true
    // when the window may close; the close that follows asks nothing more,
    // unless keepOpen() comes first.
    bool settleClose();
    // The close settled ahead does not follow: the next one asks again.
    void keepOpen() noexcept;

    // The study the window holds, for reading; null before setStudy and
    // after the close.
    THolterStudy* study = nullptr;

    QWidget* panelECG = nullptr;
    QWidget* panelData = nullptr;
    QWidget* panelView = nullptr;
    QSplitter* splitterECG = nullptr;  // the view area above the ECG strip
    QSplitter* splitterData = nullptr; // the left part beside the data panel

    // The height the ECG strip takes again whenever a main view is shown.
    int ecgPanelHeight = 198;

    const holter::TViewLayout& layoutState() const { return layout; }
    // Every view's frame, made in the window's constructor.
    TStudyFrame* frame(holter::View view) const { return frames[static_cast<int>(view)]; }
    // The report view's frame, with the report's operations.
    TReportViewFrame* reportFrame() const { return report; }

    // The routing of frame events.
    void onEcgBeatSelected(int beatId);
    void onEcgEventAdded();
    void onShowBeatClass(int beatId);
    // A beat chosen in the compressed ECG or the classification view.
    void onOtherBeatSelected(int beatId);
    void onEventSelected(int index);
    void onGraphicsTimeSelected(double time);
    // An hour of the tables or a time of the HRV, QT or PR charts.
    void onHourSelected(double time);
    void onArrhythmiaEventSelected(double start, double end);
    void splitterECGMoved();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the study holds is stored before the window closes; a store the
    // disk refuses asks the user: true when the window may close.
    bool storeBeforeClose();
    void createFrames(const FrameFactory& createFrame);
    void routeEvents();
    // The layout's state on the panels, then what it asks the frames to do.
    void applyLayout(const holter::TViewLayout::Effects& effects = {});
    void prepareReport();
    // Seconds from the recording start of a date-time on the ECG strip.
    double stripSeconds(double dateTime);
    void centreStripOn(double seconds);
    void startStripAt(double seconds);
    void highlightStrip(double from, double to);
    template <class Handler>
    void guarded(Handler&& handler);

    const TStudyWindowContext context;
    std::array<TStudyFrame*, holter::kViewCount> frames{}; // by View, in creation and binding order
    TReportViewFrame* report = nullptr;
    holter::TViewLayout layout;
    TStudyHandle held;
    // After `held`: it leaves the study before the study goes.
    std::unique_ptr<holter::TStudyFollower> follower;
    bool applying = false;
    // The user chose to close without the corrections the disk refused.
    bool closingUnstored = false;
    // The close's questions are answered (settleClose).
    bool closeSettled = false;
    // The beat last chosen on the ECG strip, which the average and
    // classification views show when they come up.
    int ecgBeat = -1;
};
