#include "views/ui/studyReportFrame.h"

#include "report/ui/frReport.h"
#include "views/ui/studyWindowContext.h"

#include <QVBoxLayout>

#include <utility>

TStudyReportFrame::TStudyReportFrame(QWidget* owner, const TStudyWindowContext& context) : TReportViewFrame(owner)
{
    TFrameReportServices services;
    services.settings = &context.settings;
    report = new TFrameReport(this, context.database, std::move(services));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(report);
}

void TStudyReportFrame::setStudy(THolterStudy* study) { report->setStudy(study); }
void TStudyReportFrame::studyClosing() { report->studyClosing(); }
void TStudyReportFrame::setEcgFiltered(bool filtered) { report->setFilteredECG(filtered); }
void TStudyReportFrame::updateHeadings() { report->updateHeadings(); }
void TStudyReportFrame::generateReport() { report->generateReport(); }
void TStudyReportFrame::saveReportAsPdf() { report->saveReportAsPdf(); }
void TStudyReportFrame::printReport() { report->printReport(); }
