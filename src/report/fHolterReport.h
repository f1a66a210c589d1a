#pragma once
// The report generator: one instance per generation owns a fresh copy of the
// stored twelve-page template, adapts it to the study's print options, puts
// the graphic views at their placeholders, translates its texts into the
// report language and has the engine prepare the pages. While the engine
// runs, the data-set handlers move the row cursors, reportGetValue answers
// the bracketed variables and reportEnterRect fills the graphic objects.
#include "model/holterDatabase.h"
#include "platform/i18n.h"
#include "platform/report/Report.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>

class THolterStudy;
class TResult;
struct TSignalGate;

namespace holter::rpt {
class View;
}
namespace holter {
struct TReportGraphic;
struct TReportVariable;
}

class TFormHolterReport {
public:
    // Loads the stored template. Configuration keys ("language/report", the
    // letterhead texts and logo) are read through `database`; null reads
    // them all as empty (a template alone, no workstation).
    explicit TFormHolterReport(THolterDatabase* database);
    ~TFormHolterReport();
    TFormHolterReport(const TFormHolterReport&) = delete;
    TFormHolterReport& operator=(const TFormHolterReport&) = delete;

    // Whether the study window shows its ECG filtered; the first strip of
    // each event follows it. The study window tells its own flag.
    void setFilteredECG(bool on) { filteredECG = on; }

    // Prepares the report of the study; the prepared pages stay in `report`.
    // Its texts are in the report's language, read from its own catalogs:
    // the process's language (the interface's) is left alone. Full-disclosure
    // pages refer to the study's signal, which must outlive them.
    void prepareReport(THolterStudy* study);
    // The report's texts: in the report's language from the start of a
    // preparation on, in the language in force before any.
    const holter::i18n::Catalogs& texts() const;
    // Messages for the user collected while preparing (a logo that could
    // not be opened), each once; the caller shows them after preparing.
    const QStringList& warnings() const { return warnings_; }

    // Steps of prepareReport.
    void readReportOptions(THolterStudy* study);
    void setupReportLayout();
    // Hides the placeholder, creates a view of the registered class with
    // the placeholder's band, bounds and frame, appends it to the
    // placeholder's page and returns its index there. ReportError names a
    // placeholder the template lacks.
    int insertGraphicView(const QString& placeholder, const QString& className, const QString& name);

    // Data sets.
    void dataSummaryFirst() { summaryPending = true; }
    void dataSummaryCheckEOF(bool& eof) const { eof = !summaryPending; }
    void dataSummaryNext() { summaryPending = false; }
    void data24hourTableFirst() { hourRow = 0; }
    // The rows stop at the last hour the beats reach: a recording of minutes
    // prints its hour, not a day of hours never recorded.
    void data24hourTableCheckEOF(bool& eof) const { eof = hourRow >= std::min(24, hoursAnalysed()); }
    void data24hourTableNext() { ++hourRow; }
    void data48hourTableFirst() { hourRow = 24; }
    // The second day's rows stop at the last hour the beats reach: a
    // recording a little longer than a day prints its few hours, not a day
    // of empty rows.
    void data48hourTableCheckEOF(bool& eof) const { eof = hourRow >= std::min(48, beatHours()); }
    void data48hourTableNext() { ++hourRow; }
    void dataEventStripsFirst();
    void dataEventStripsCheckEOF(bool& eof) const;
    void dataEventStripsNext();
    void dataEventStripSegmentsFirst() { stripSegment = 1; }
    void dataEventStripSegmentsCheckEOF(bool& eof) const;
    void dataEventStripSegmentsNext() { ++stripSegment; }
    void dataFullDisclosureSegmentsFirst() { fullDisclosurePageStart = fullDisclosureStart; }
    void dataFullDisclosureSegmentsCheckEOF(bool& eof) const;
    void dataFullDisclosureSegmentsNext();

    // The engine's events.
    void reportGetValue(const QString& name, holter::rpt::Value& value);
    void reportEnterRect(QStringList& memoLines, holter::rpt::View& object);

    holter::rpt::Report report;

    THolterStudy* study = nullptr;
    double recordingStart = 0.0; // days since 1899-12-30
    int eventIndex = 0;
    int stripSegment = 0;
    double stripSeconds = 0.0;
    double fullDisclosurePageStart = 0.0;
    int hourRow = 0;
    bool summaryPending = false;

    bool printSummaryTable = false, printBradyTable = false, printBPMGraphic = false, printRRGraphic = false,
         printPVCGraphic = false, printPSVCGraphic = false, printSTGraphic = false, printSTTable = false,
         printHRVTimeGraphic = false, printHRVTimeTable = false, printHRVFreqGraphic = false,
         printHRVFreqTable = false, printQTGraphic = false, printPRGraphic = false, printCompleteEvent = false,
         printFullDisclosure = false;
    double fullDisclosureStart = 0.0;
    double fullDisclosureLength = 3600.0;
    bool fullDisclosureChannels[4] = {false, false, false, false};
    int fullDisclosureRowsPerPage = 30;
    double fullDisclosureSecondsPerRow = 40.0;
    double fullDisclosureHeightFactor = 2.5;

private:
    std::string config(const std::string& key) const;
    int beatHours() const;
    // The hours the tables and their titles count: a study without beats
    // keeps the day's.
    int hoursAnalysed() const { return beatHours() > 0 ? beatHours() : 24; }
    // Seconds of ECG the study holds: no full-disclosure page or
    // continuation strip begins past them, whatever the options or the
    // event say.
    double recordedSeconds() const;
    // Channels of the study's signal (0 without one).
    int channelCount() const;
    void hideMissingChannels(int channels);
    // The member of a channel (0..3) of a per-channel result, or the result
    // itself for channel -1; null when absent.
    TResult* findResult(const char* analysis, const char* result, int channel = -1) const;
    // A figure of an analysis, of channel `channel` (-1: none).
    void valueOfResult(const holter::TReportVariable& figure, int channel, holter::rpt::Value& value) const;
    QString classificationText() const;
    void fillGraphic(const holter::TReportGraphic& figure, holter::rpt::View& object);
    void fillChart(const holter::TReportGraphic& figure, holter::rpt::View& object);
    void fillPlot(const holter::TReportGraphic& figure, holter::rpt::View& object);
    void fillRiskScale(const holter::TReportGraphic& figure, holter::rpt::View& object);
    void warnOnce(const QString& text);

    THolterDatabase* database_;
    mutable std::unique_ptr<holter::i18n::Catalogs> language_;
    bool filteredECG = false;
    // The full-disclosure pages read the study's recording through it.
    std::shared_ptr<TSignalGate> recordingGate;
    QStringList warnings_;
};

// The language the report prints in: "language/report" when set, else the
// system's interface language when it is English, Spanish, Italian or
// Portuguese, else English.
std::string reportLanguage(THolterDatabase* database);
