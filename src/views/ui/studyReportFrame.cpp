#include "views/ui/studyReportFrame.h"

#include "report/ui/frReport.h"

#include <QVBoxLayout>

TStudyReportFrame::TStudyReportFrame(QWidget* owner) : TReportViewFrame(owner)
{
    report = new TFrameReport(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(report);
}

void TStudyReportFrame::setStudy(THolterStudy* study) { report->setStudy(study); }
void TStudyReportFrame::setEcgFiltered(bool filtered) { report->setFilteredECG(filtered); }
void TStudyReportFrame::updateHeadings() { report->updateHeadings(); }
void TStudyReportFrame::generateReport() { report->generateReport(); }
void TStudyReportFrame::saveReportAsPdf() { report->saveReportAsPdf(); }
void TStudyReportFrame::printReport() { report->printReport(); }
