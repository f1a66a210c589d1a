#include "views/ui/studyFrame.h"

TStudyFrame::TStudyFrame(QWidget* owner) : QWidget(owner) {}

TStudyFrame::~TStudyFrame() = default;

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
