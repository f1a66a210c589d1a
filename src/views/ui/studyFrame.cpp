#include "views/ui/studyFrame.h"

TStudyFrame::TStudyFrame(QWidget* owner) : QWidget(owner) {}

TStudyFrame::~TStudyFrame() = default;
