#include "views/ui/reportViewFrame.h"

TReportViewFrame::TReportViewFrame(QWidget* owner) : TStudyFrame(owner) {}

TReportViewFrame::~TReportViewFrame() = default;
