#pragma once
// Every figure the report prints, declared once: each variable of the
// template's texts (what it reads, from which analysis result, and how it
// is written) and each graphic object filled while printing (its kind and
// chart). The generator answers and fills by these tables alone, and holds
// the template to them both ways when it loads it, so a name one side
// lacks is an error rather than a blank on the page.
#include "analysis/resultCharts.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class THolterAnalysis;
class THolterStudy;
class TResult;

namespace holter::rpt {
class Report;
}

namespace holter {

// What a variable reads.
enum class TFigureRead : std::uint8_t {
    // An analysis result.
    Value,         // TValue, formatted
    Measured,      // TValue, formatted when its analysis had the data it needs, else "-"
    Rate,          // TValue, formatted when above 0 (beats gave a rate), else "-"
    LevelMean,     // a channel's mean ST level, formatted when a beat gave one on that channel, else "-"
    EventValue,    // TEvent value, formatted
    EventRate,     // TEvent value, formatted when above 0, else "-"
    EventTime,     // TEvent time as a clock
    RunTime,       // TEvent time as a clock when its value is above 0 (a run, a rate), else "---"
    EventCount,    // entries of a TEventList
    BradyLimit,    // the arrhythmia analysis's limit, an integer
    PauseInterval, // the pause analysis's interval
    Hour,          // point hourRow of a trend, "-" unless above 0
    HourSigned,    // point hourRow of a trend whatever its sign, "-" without a reading
    HourMeasured,  // point hourRow of a trend whatever its value, "-" when its analysis lacked the data
    // The study, the letterhead and the rows being printed.
    ReportName,
    StudyProperty,   // the property named after the prefix, trimmed, "---" when empty
    InstitutionText, // the configuration text of the same name
    InstitutionData, // its two lines of other data
    BeatCountPerLabel,
    StudyDate,
    RecordingDate,
    HourStart,
    EventDescription,
    FullDisclosurePageStart,
    ChannelName,
    ChannelCount,
    HoursCount,
    // Printed by the engine itself (print date, page number).
    Engine,
};

enum class TFigureFormat : std::uint8_t { None, Whole, One, Two, Plain, Clock };

struct TReportVariable {
    enum Match : std::uint8_t {
        Exact,   // the whole name
        Channel, // the name up to "(", then a channel number: "ST/STLEVEL_AVG(0)"
        Prefix,  // any name that begins with it: "demo/" + a property key
    };
    std::string name;
    Match match = Exact;
    TFigureRead read = TFigureRead::Value;
    const char* analysis = "";
    std::string result;
    TFigureFormat format = TFigureFormat::None;
    // False for a figure the report data editor offers but no text of the
    // template prints.
    bool printed = true;
    // Where the report data editor offers it: the key the technician's
    // value is stored under, written apart from the name so that a renamed
    // figure still prints the values stored for it (a channel figure adds
    // "(n)"), and the text id of its row's label, one per channel offered
    // for a channel figure. Null: the editor does not offer it.
    const char* dataKey = nullptr;
    std::vector<const char*> labels = {};
};

// The kind of view a graphic is, which says how it is filled.
enum class TGraphicKind : std::uint8_t {
    Logo,           // the letterhead picture
    Conclusion,     // the conclusion's rich text
    Trend,          // the chart's trend over the recording's hours
    Histogram,      // the chart's values counted in its bins
    Lorenz,         // NN(i) against NN(i-1)
    Spectrum,       // one HRV spectrum on the axis the three share
    RatePairs,      // the chart's per-channel trend against the QT analysis's RR
    HourlySpectra,  // the hourly spectra in 3-D
    RiskIndicator,  // the SDNN marker, placed at its height in the scale
    RiskLabel,      // a band of the SDNN scale, emphasised when SDNN lies in it
    EventStrip,     // an event's first strip, filtered as the ECG view shows it
    EventStripMore, // its continuation strips, unfiltered
    FullDisclosure, // a full-disclosure page
};

struct TReportGraphic {
    const char* name; // numbered: the name before the channel number
    TGraphicKind kind;
    const TResultChart* chart = nullptr;
    bool numbered = false; // one per channel, named with its number from 1
    // A risk label's SDNN band, [from, to).
    double riskFrom = 0.0, riskTo = 0.0;
};

const std::vector<TReportVariable>& reportVariables();
const std::vector<TReportGraphic>& reportGraphics();

// The hourly tables of the study window's tables view.
enum class THourTable : std::uint8_t { General, Bradycardia, ST };

// A column of one of them: the figure it prints, read as the report reads it
// (figureSource), and its caption's text id, one per channel offered for a
// channel figure. The format is the view's: Whole "0", Plain the shortest
// text, One "0.0"; a figure read whatever its sign shows its sign.
struct THourColumn {
    THourTable table;
    const TReportVariable* figure;
    TFigureFormat format;
    std::vector<const char*> captions;
};
// In each table's order. Checked when first made: a column naming no figure
// of the table, or one not read per hour, throws std::logic_error naming it.
//
// A new hourly figure's column is a row here, after its row of
// reportVariables(). What catches a place of it left out, tried by leaving
// the place out unless marked "(read)":
// - this row: HourTables.EachCaptionShowsItsOwnFiguresNumberOnTheGoldenStudy
//   (tests/views/hourTables_test.cpp), "<caption>: no such caption" once
//   the test lists it, else the table's caption count; and
//   ResultViewsTest.TablesViewFillsHourRowsAndARowMovesTheStrip, its
//   column count (read);
// - a row naming no figure of reportVariables(): "hourColumns: no figure
//   <name> for the column "<caption>"", thrown by every hour-table test,
//   FigureSources.EveryFigureOfTheTableIsFoundOnTheWorkstationsAnalyses and
//   the start-up check, which stops the program (read);
// - two rows' figures or captions traded: the golden-study test above,
//   naming each caption over another figure's number;
// - its number in goldenHourly() (tests/support/goldenResults.h): the same
//   test ("-" under the caption), ReportGolden.WholeReportText and
//   ReportGolden.EveryHourlyFigureReadsAResultOfItsOwnThatTheGoldenStudySets;
// - the caption's translations: check_catalogs, naming catalog and text
//   (read).
const std::vector<THourColumn>& hourColumns();

// A row of the report data editor: the figures it offers, in the table's
// order, a channel figure once per labelled channel.
struct TReportDataRow {
    std::string key;   // "HEART_RATE/avgBPMvalue", "ST/STLEVEL_AVG(1)"
    const char* label; // its text id
    int channel;       // -1 for none
    const TReportVariable* figure;
};
const std::vector<TReportDataRow>& reportDataRows();
// The key the technician's value of a variable (by its name, its entry or
// null, and its channel) is stored under: the entry's when the editor
// offers it, else the name.
std::string reportDataKey(const QString& name, const TReportVariable* entry, int channel);

// Where a variable's value comes from on a study: the analysis and the
// result (at the channel, -1 for none) of the names it declares, each of
// the type its read takes.
struct TFigureSource {
    THolterAnalysis* analysis = nullptr;
    TResult* result = nullptr; // null for a read of the analysis's own setting
    // Whether the study holds what the read takes; always for a read of the
    // study, the letterhead or the rows being printed.
    bool found = false;
};
TFigureSource figureSource(const THolterStudy& study, const TReportVariable& variable, int channel);
// The result a graphic draws (at the channel for a numbered one), when of
// the type its kind draws; null for another, and for a kind without a chart.
TResult* graphicResult(const THolterStudy& study, const TReportGraphic& graphic, int channel);
// A result of a registered analysis, the channel's own for a channel
// bundle (-1: the result itself); null for a name the study lacks.
TResult* findStudyResult(const THolterStudy& study, const char* analysis, const char* result, int channel = -1);

// The entry that answers a variable, and its channel (-1 for none, or when
// the name's number does not read); null for a name no entry knows.
const TReportVariable* findReportVariable(const QString& name, int& channel);
// The entry that fills a graphic object by its name; null for any other.
const TReportGraphic* findReportGraphic(const QString& name);
// The report view class a kind is drawn by ("TfrTrendView"), or the
// template's object class for those filled in place ("Picture").
const char* graphicClass(TGraphicKind kind);

// A graphic view the layout puts at a template placeholder.
struct TPlacedGraphic {
    const char* name;
    const char* className;
    bool numbered;
};

// Throws ReportError naming every variable of the template's texts that no
// entry answers, every printed entry no text uses (and every other one a
// text uses), every placed graphic without an
// entry or of another class than its kind, and every graphic entry neither
// placed nor an object of the template.
void checkReportFigures(rpt::Report& report, std::span<const TPlacedGraphic> placed);

} // namespace holter
