#pragma once
// The report view as one of the study window's frames: the report frame
// fills it, and the window's report commands reach it.
#include "views/ui/reportViewFrame.h"

class TFrameReport;
struct TStudyWindowContext;

class TStudyReportFrame : public TReportViewFrame {
    Q_OBJECT
public:
    // The report view made with the window's database and settings.
    TStudyReportFrame(QWidget* owner, const TStudyWindowContext& context);

    void setStudy(THolterStudy* study) override;
    void studyClosing() override;
    void setEcgFiltered(bool filtered) override;
    void updateHeadings() override;
    void generateReport() override;
    void saveReportAsPdf() override;
    void printReport() override;

    TFrameReport* report;
};
