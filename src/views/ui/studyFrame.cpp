#include "views/ui/studyFrame.h"

#include "views/studyFollower.h"

TStudyFrame::TStudyFrame(QWidget* owner) : QWidget(owner) {}

TStudyFrame::~TStudyFrame() = default;

void TStudyFrame::followStudy(THolterStudy& study, std::function<void()> onChange, std::function<void()> onResults)
{
    follower.reset();
    follower = std::make_unique<holter::TStudyFollower>(study, std::move(onChange), std::move(onResults));
}

void TStudyFrame::leaveStudy()
{
    refreshPending = false;
    follower.reset();
}

void TStudyFrame::refreshWhenShown()
{
    if (isHidden()) {
        refreshPending = true;
        return;
    }
    refreshPending = false;
    refresh();
}

void TStudyFrame::setVisible(bool visible)
{
    // Brought up to date before it is shown: showing it lays it out and may
    // draw it, from what it held before the results changed otherwise.
    if (visible && refreshPending) {
        refreshPending = false;
        refresh();
    }
    QWidget::setVisible(visible);
}
