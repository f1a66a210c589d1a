#pragma once
// The report view's frame as the study window drives it: beside what every
// frame does, it takes the ECG strip's filter state, rebuilds its headings
// and its report, and saves and prints it.
#include "views/ui/studyFrame.h"

class TReportViewFrame : public TStudyFrame {
    Q_OBJECT
public:
    explicit TReportViewFrame(QWidget* owner);
    ~TReportViewFrame() override;

    virtual void setEcgFiltered(bool filtered) = 0;
    virtual void updateHeadings() = 0;
    virtual void generateReport() = 0;
    virtual void saveReportAsPdf() = 0;
    virtual void printReport() = 0;
};
