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
    QWidget::setVisible(visible);
    if (visible && refreshPending) {
        refreshPending = false;
        refresh();
    }
}
