#pragma once
// The report view of the study window: a tool bar over the preview of the
// study's report. It generates the report (a new generator each time, kept
// only once its preparation succeeded), pages and zooms through it, changes
// the letterhead, opens the report data editor and the options, prints the
// prepared pages and saves them as a PDF file.
#include "platform/report/ExportFilter.h"
#include "report/ui/reportGenerator.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class THolterDatabase;
class THolterStudy;

namespace holter {
class Settings;
}
namespace holter::rpt {
class ReportPreview;
}

// How the report view makes, exports and prints a report; an empty member
// takes the program's own.
struct TFrameReportServices {
    ReportGeneratorFactory newGenerator;
    // The PDF export filter.
    holter::rpt::ExportFilterFactory pdfFilter;
    // Prints the prepared report (print dialog, then the printer).
    std::function<void(const holter::rpt::Report& report, int currentPage)> print;
    // Where the folder of the last saved report is kept; without it the save
    // dialog opens in the documents folder every time.
    holter::Settings* settings = nullptr;
};

class TFrameReport : public QWidget {
    Q_OBJECT
public:
    using Services = TFrameReportServices;

    // The letterheads and the report's configuration are read through
    // `database`, and the chosen letterhead is stored there.
    TFrameReport(QWidget* owner, THolterDatabase& database, Services services = {});
    ~TFrameReport() override;

    // Keeps the study; nothing else happens until generateReport.
    void setStudy(THolterStudy* study) { this->study = study; }
    // The study is closing: the prepared pages go with it (its full-disclosure
    // pages read its recording when drawn).
    void studyClosing();
    // Whether the study window shows its ECG filtered; the next generation
    // follows it.
    void setFilteredECG(bool filtered) { filteredECG = filtered; }

    // Refills the letterhead list and selects the configured one.
    virtual void updateHeadings();
    // Generates the report anew and shows it; failures are shown to the user.
    void generateReport();
    // Asks for a file and saves the shown report as PDF.
    void saveReportAsPdf();
    // Prints the shown report.
    void printReport();

    // The generator of the report shown; null before the first success.
    const IReportGenerator* currentGenerator() const { return generator.get(); }

    QToolBar* ToolBar1;
    QLabel* lbHeading;
    QComboBox* cbHeadings;
    holter::rpt::ReportPreview* frPreview;
    QMenu* PopupMenu1;
    QAction* ActionFirst;
    QAction* ActionLast;
    QAction* ActionPrev;
    QAction* ActionNext;
    QAction* ActionZoomIn;
    QAction* ActionZoomOut;
    QAction* ActionOnePage;
    QAction* ActionPageWidth;
    QAction* ActionZoomOriginal;
    QAction* ActionTwoPages;
    QAction* ActionPrint;
    QAction* ActionSave;
    QAction* ActionEdit;
    QAction* ActionOptions;

    void ActionFirstExecute();
    void ActionLastExecute();
    void ActionPrevExecute();
    void ActionNextExecute();
    void ActionZoomInExecute();
    void ActionZoomOutExecute();
    void ActionOnePageExecute();
    void ActionPageWidthExecute();
    void ActionZoomOriginalExecute();
    void ActionTwoPagesExecute();
    void ActionPrintExecute();
    void ActionSaveExecute();
    void ActionEditExecute();
    void ActionOptionsExecute();
    // Enables the actions while the frame is visible; print and save also
    // need a report generated.
    void ActionGenericUpdate();
    void cbHeadingsChange();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAction* makeAction(const char* name, const char* caption, const char* hint, void (TFrameReport::*handler)());
    int channelCount() const;

    THolterDatabase& database;
    Services services;
    THolterStudy* study = nullptr;
    bool filteredECG = false;
    std::unique_ptr<IReportGenerator> generator;
};

namespace holter {

// The zoom steps of the tool bar, in percent.
inline constexpr double kZoomSteps[] = {10, 25, 50, 75, 100, 150, 200};
// The smallest step above `zoom` (zoom itself at 200 or more), and the
// largest step below it (zoom itself at 10 or less).
double zoomIn(double zoom);
double zoomOut(double zoom);

// The file name proposed for the PDF: "surname name - <title>", with path
// separators and control characters replaced and no leading dot, so that
// patient data cannot point the dialog at another folder.
QString reportFileProposal(const std::string& surname, const std::string& name, const QString& title);

} // namespace holter
