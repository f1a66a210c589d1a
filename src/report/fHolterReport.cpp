#include "report/fHolterReport.h"

#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/recordingStart.h"
#include "platform/report/MemoView.h"
#include "platform/report/Page.h"
#include "platform/report/objectRegistry.h"
#include "platform/report/reportErrors.h"
#include "report/Frgettext.h"
#include "report/views/TfrCustomGraphicView.h"

#include <QFile>
#include <QRegularExpression>
#include <QLocale>

#include <cmath>
#include <cstdio>

using holter::rpt::ReportError;
using holter::rpt::View;

static void initReportResources() { Q_INIT_RESOURCE(holterReport); }

namespace {

bool isTrue(const std::string& text) { return QString::fromStdString(text).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// "%d:%d" as the toolkit read it: hour and minute of a time of day.
bool readClock(const std::string& text, int& hour, int& minute)
{
    if (std::sscanf(text.c_str(), "%d:%d", &hour, &minute) != 2)
        return false;
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}

} // namespace

std::string reportLanguage(THolterDatabase* database)
{
    const std::string configured = database ? database->getConfig("language/report") : std::string();
    if (!configured.empty())
        return configured;
    switch (QLocale::system().language()) {
    case QLocale::Spanish: return "es";
    case QLocale::Italian: return "it";
    case QLocale::Portuguese: return "pt";
    default: return "en";
    }
}

TFormHolterReport::TFormHolterReport(THolterDatabase* database) : database_(database)
{
    initReportResources();
    holter::rpt::registerGraphicViews();
    QFile file(QStringLiteral(":/report/holterReport.xml"));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError("the report template is missing from the program");
    report.loadTemplate(file);
    report.setTitle(QString::fromStdString(holter::i18n::tr("Informe")) + QStringLiteral(" Mirovanta Holter"));
    using holter::rpt::UserDataSet;
    report.addDataSet(UserDataSet{QStringLiteral("dataSummary"), [this] { dataSummaryFirst(); },
                                  [this](bool& eof) { dataSummaryCheckEOF(eof); }, [this] { dataSummaryNext(); }});
    report.addDataSet(UserDataSet{QStringLiteral("data24hourTable"), [this] { data24hourTableFirst(); },
                                  [this](bool& eof) { data24hourTableCheckEOF(eof); },
                                  [this] { data24hourTableNext(); }});
    report.addDataSet(UserDataSet{QStringLiteral("data48hourTable"), [this] { data48hourTableFirst(); },
                                  [this](bool& eof) { data48hourTableCheckEOF(eof); },
                                  [this] { data48hourTableNext(); }});
    report.addDataSet(UserDataSet{QStringLiteral("dataEventStrips"), [this] { dataEventStripsFirst(); },
                                  [this](bool& eof) { dataEventStripsCheckEOF(eof); },
                                  [this] { dataEventStripsNext(); }});
    report.addDataSet(UserDataSet{QStringLiteral("dataEventStripSegments"), [this] { dataEventStripSegmentsFirst(); },
                                  [this](bool& eof) { dataEventStripSegmentsCheckEOF(eof); },
                                  [this] { dataEventStripSegmentsNext(); }});
    report.addDataSet(UserDataSet{QStringLiteral("dataFullDisclosureSegments"),
                                  [this] { dataFullDisclosureSegmentsFirst(); },
                                  [this](bool& eof) { dataFullDisclosureSegmentsCheckEOF(eof); },
                                  [this] { dataFullDisclosureSegmentsNext(); }});
    report.setOnGetValue([this](const QString& name, holter::rpt::Value& value) { reportGetValue(name, value); });
    report.setOnEnterRect([this](QStringList& lines, View& object) { reportEnterRect(lines, object); });
}

TFormHolterReport::~TFormHolterReport() = default;

std::string TFormHolterReport::config(const std::string& key) const
{
    return database_ ? database_->getConfig(key) : std::string();
}

const holter::i18n::Catalogs& TFormHolterReport::texts() const
{
    // Handlers called outside a preparation speak the language in force.
    if (!language_)
        language_ = std::make_unique<holter::i18n::Catalogs>(holter::i18n::language());
    return *language_;
}

int TFormHolterReport::beatHours() const { return study ? study->getBeatHours() : 0; }

void TFormHolterReport::prepareReport(THolterStudy* s)
{
    study = s;
    // An unreadable recording date (a new study's zeros) starts at 0.
    recordingStart = holter::recordingStartDateTime(study->recordingDateTime);
    warnings_.clear();
    readReportOptions(study);
    setupReportLayout();
    // The report's own language: the interface keeps its language meanwhile.
    language_ = std::make_unique<holter::i18n::Catalogs>(reportLanguage(database_));
    translateReportMemos(report, texts(),
                         [this](const QString& name, holter::rpt::Value& value) { reportGetValue(name, value); });
    report.prepare();
}

void TFormHolterReport::readReportOptions(THolterStudy* s)
{
    THolterReportData& data = *s->reportData;
    bool* const flags[] = {&printSummaryTable, &printBradyTable,     &printBPMGraphic,   &printRRGraphic,
                           &printPVCGraphic,   &printPSVCGraphic,    &printSTGraphic,    &printSTTable,
                           &printHRVTimeGraphic, &printHRVTimeTable, &printHRVFreqGraphic, &printHRVFreqTable,
                           &printQTGraphic,    &printPRGraphic,      &printCompleteEvent, &printFullDisclosure};
    const char* const keys[] = {"printSummaryTable", "printBradyTable",     "printBPMGraphic",   "printRRGraphic",
                                "printPVCGraphic",   "printPSVCGraphic",    "printSTGraphic",    "printSTTable",
                                "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
                                "printQTGraphic",    "printPRGraphic",      "printCompleteEvent", "printFullDisclosure"};
    for (std::size_t i = 0; i < std::size(keys); ++i)
        *flags[i] = isTrue(data.getOption(keys[i]));

    const double dayStart = std::floor(recordingStart);
    fullDisclosureStart = 0.0;
    double startDateTime = recordingStart;
    const std::string startText = data.getOption("fullDisclosureStartDateTime");
    int hour = 0, minute = 0;
    if (!startText.empty()) {
        double t = 0;
        if (holter::readDateTimeOption(QString::fromStdString(startText), t)) {
            startDateTime = std::max(t, recordingStart);
            fullDisclosureStart = (startDateTime - recordingStart) * 86400.0;
        }
    } else if (readClock(data.getOption("fullDisclosureStartTime"), hour, minute)) {
        double t = dayStart + (hour * 60 + minute) / 1440.0;
        if (t < recordingStart)
            t += 1.0;
        fullDisclosureStart = (t - recordingStart) * 86400.0;
    }

    fullDisclosureLength = 3600.0;
    const std::string endText = data.getOption("fullDisclosureEndDateTime");
    if (!endText.empty()) {
        double e = 0;
        if (holter::readDateTimeOption(QString::fromStdString(endText), e)) {
            const double duration = s->signal ? s->signal->getDuration() : 0.0;
            e = std::min(e, recordingStart + duration / 86400.0);
            fullDisclosureLength = (e - startDateTime) * 86400.0;
        }
    } else if (readClock(data.getOption("fullDisclosureEndTime"), hour, minute)) {
        double e = dayStart + (hour * 60 + minute) / 1440.0;
        if (e < recordingStart)
            e += 1.0;
        double end = (e - recordingStart) * 86400.0;
        if (end < fullDisclosureStart)
            end += 86400.0;
        fullDisclosureLength = end - fullDisclosureStart;
    }

    switch (holter::numtext::leadingInt(data.getOption("fullDisclosureMinutesPerPage"))) {
    case 30: fullDisclosureRowsPerPage = 40; fullDisclosureSecondsPerRow = 45.0; break;
    case 60: fullDisclosureRowsPerPage = 60; fullDisclosureSecondsPerRow = 60.0; break;
    case 120: fullDisclosureRowsPerPage = 80; fullDisclosureSecondsPerRow = 90.0; break;
    default: fullDisclosureRowsPerPage = 30; fullDisclosureSecondsPerRow = 40.0; break;
    }

    const int channels = s->signal ? std::min(s->signal->channelCount, 4) : 0;
    for (int i = 0; i < 4; ++i)
        fullDisclosureChannels[i] =
            i < channels && isTrue(data.getOption("fullDisclosurePrintChannel(" + std::to_string(i) + ")"));

    // "2,5" typed in a comma locale means 2.5.
    std::string factor = data.getOption("fullDisclosureHeightFactor");
    for (char& c : factor)
        if (c == ',')
            c = '.';
    const double f = holter::numtext::leadingDouble(factor);
    fullDisclosureHeightFactor = f > 0 ? f : 2.5;
}

namespace {

View& requireObject(const holter::rpt::Report& report, const QString& name)
{
    View* v = report.findObject(name);
    if (!v)
        throw ReportError("report template: no object named " + name.toStdString());
    return *v;
}

} // namespace

void TFormHolterReport::setupReportLayout()
{
    const bool only24 = beatHours() <= 24;
    auto hide = [this](std::initializer_list<const char*> names) {
        for (const char* n : names)
            requireObject(report, QString::fromLatin1(n)).visible = false;
    };
    auto tableBands = [&](bool print, const char* header, const char* detail, const char* detail48,
                          const char* footer) {
        if (print) {
            if (only24)
                hide({detail48});
        } else {
            hide({header, detail, detail48});
            if (footer)
                hide({footer});
        }
    };
    struct Graphic {
        const char* placeholder;
        const char* cls;
        const char* name;
    };
    auto insert = [this](int page, const Graphic& g, const QString& suffix = QString()) {
        insertGraphicView(page, QString::fromLatin1(g.placeholder) + suffix, QString::fromLatin1(g.cls),
                          QString::fromLatin1(g.name) + suffix);
    };
    // A page's graphics, or its band hidden; per channel, the graphic of
    // channel n takes placeholder n and name n.
    // Channels the study lacks get no view: their placeholders stay hidden.
    const int channels = channelCount();
    auto graphics = [&](bool print, const char* band, int page, bool perChannel, std::initializer_list<Graphic> list) {
        if (!print) {
            hide({band});
            return;
        }
        for (const Graphic& g : list) {
            if (!perChannel)
                insert(page, g);
            else
                for (int n = 1; n <= 3; ++n) {
                    if (n <= channels)
                        insert(page, g, QString::number(n));
                    else
                        requireObject(report, QString::fromLatin1(g.placeholder) + QString::number(n)).visible = false;
                }
        }
    };
    constexpr bool kPerChannel = true, kOnce = false;

    tableBands(printSummaryTable, "bandSummaryTableHeader", "bandSummaryTableDetail", "bandSummaryTableDetail48", nullptr);
    tableBands(printBradyTable, "bandBradyTableHeader", "bandBradyTableDetail", "bandBradyTableDetail48", nullptr);
    graphics(printBPMGraphic, "bandBPMGraphic", 2, kOnce, {{"memoBPMTrend", "TfrTrendView", "BPMTrendGraphic"}});
    graphics(printRRGraphic, "bandRRGraphic", 2, kOnce,
             {{"MemoRRHistogram", "TfrHistogramView", "RRHistogramGraphic"},
              {"memoRRAvgTrend", "TfrTrendView", "RRAvgTrendGraphic"}});
    graphics(printPVCGraphic, "bandPVCGraphic", 2, kOnce, {{"memoPVCTrend", "TfrTrendView", "PVCTrendGraphic"}});
    graphics(printPSVCGraphic, "bandPSVCGraphic", 2, kOnce, {{"memoPSVCTrend", "TfrTrendView", "PSVCTrendGraphic"}});
    graphics(printSTGraphic, "bandSTGraphic", 3, kPerChannel,
             {{"MemoSTHistogram", "TfrHistogramView", "STHistogramGraphic"},
              {"memoSTTrend", "TfrTrendView", "STTrendGraphic"}});
    tableBands(printSTTable, "bandSTTableHeader", "bandSTTableDetail", "bandSTTableDetail48", nullptr);
    graphics(printHRVTimeGraphic, "bandHRVTimeGraphic", 4, kOnce,
             {{"MemoNNHist", "TfrHistogramView", "NNHist"},
              {"MemoNNDiffHist", "TfrHistogramView", "NNDiffHist"},
              {"MemoSDNN24Trend", "TfrTrendView", "SDNN24Trend"},
              {"MemoRMSSD24Trend", "TfrTrendView", "RMSSD24Trend"},
              {"MemoPNN5024Trend", "TfrTrendView", "PNN5024Trend"},
              {"MemoAVGNN5Trend", "TfrTrendView", "AVGNN5Trend"},
              {"MemoSDNN5Trend", "TfrTrendView", "SDNN5Trend"},
              {"MemoLorenzPlot", "TfrPlotView", "LorenzPlot"}});
    tableBands(printHRVTimeTable, "bandHRVTimeTableHeader", "bandHRVTimeTableDetail", "bandHRVTimeTableDetail48",
               "bandHRVTimeTableFooter");
    graphics(printHRVFreqGraphic, "bandHRVFreqGraphic", 6, kOnce,
             {{"MemoPSDPlot", "TfrPlotView", "PSDPlot"},
              {"MemoPSDAwakePlot", "TfrPlotView", "PSDAwakePlot"},
              {"MemoPSDAsleepPlot", "TfrPlotView", "PSDAsleepPlot"},
              {"MemoVLFPowerTrend", "TfrTrendView", "VLFPowerTrend"},
              {"MemoLFPowerTrend", "TfrTrendView", "LFPowerTrend"},
              {"MemoHFPowerTrend", "TfrTrendView", "HFPowerTrend"},
              {"MemoPSD3DPlot", "TfrPlot3DView", "PSD3DPlot"}});
    tableBands(printHRVFreqTable, "bandHRVFreqTableHeader", "bandHRVFreqTableDetail", "bandHRVFreqTableDetail48",
               "bandHRVFreqTableFooter");
    graphics(printQTGraphic, "bandQTGraphic", 8, kPerChannel,
             {{"MemoQTvsRRPlot", "TfrPlotView", "QTvsRRPlotGraphic"},
              {"MemoQTTrend", "TfrTrendView", "QTTrendGraphic"},
              {"MemoQTcvsRRPlot", "TfrPlotView", "QTcvsRRPlotGraphic"},
              {"MemoQTcTrend", "TfrTrendView", "QTcTrendGraphic"}});
    graphics(printPRGraphic, "bandPRGraphic", 9, kPerChannel,
             {{"MemoPRHistogram", "TfrHistogramView", "PRHistogramGraphic"},
              {"memoPRTrend", "TfrTrendView", "PRTrendGraphic"}});
    insert(10, {"memoEventStrip", "TfrSignalView", "EventStripGraphic"});
    // Bands whose data set gives no record are hidden, and their pages,
    // which would print as header and footer alone, go.
    bool anyEvent = false;
    for (int i = 0; study && study->events && i < study->events->getCount() && !anyEvent; ++i)
        anyEvent = study->events->getEvent(i)->inReport;
    if (!anyEvent)
        hide({"bandEventStrip"});
    const bool anyFullDisclosurePage = fullDisclosureLength > 0;
    if (!anyFullDisclosurePage)
        hide({"bandFullDisclosure"});
    if (printCompleteEvent)
        insert(10, {"memoEventStripExtra", "TfrSignalView", "EventStripGraphicExtra"});
    if (printFullDisclosure)
        insert(11, {"MemoFullDisclosure", "TfrFullDisclosureView", "FullDisclosureGraphic"});

    hideMissingChannels(channels);

    // Highest first, so the numbers of the pages still to go stay right.
    const std::pair<int, bool> deletions[] = {
        {11, !printFullDisclosure || !anyFullDisclosurePage},
        {10, !anyEvent},
        {9, !printPRGraphic},
        {8, !printQTGraphic},
        {7, !printHRVFreqTable},
        {6, !printHRVFreqGraphic},
        {5, !printHRVTimeTable},
        {4, !printHRVTimeGraphic},
        {3, !printSTGraphic && !printSTTable},
        {2, !printBPMGraphic && !printRRGraphic && !printPVCGraphic && !printPSVCGraphic},
        {1, !printSummaryTable && !printBradyTable},
    };
    for (const auto& [page, remove] : deletions)
        if (remove)
            report.deletePage(page);
}

int TFormHolterReport::channelCount() const
{
    return study && study->signal ? std::max(study->signal->channelCount, 0) : 0;
}

void TFormHolterReport::hideMissingChannels(int channels)
{
    // The template is laid out for three channels; the title says how many
    // the study has, and the texts of a channel it lacks (its name, values
    // and table cells) print nothing.
    requireObject(report, QStringLiteral("MemoStudyTitle")).visible = channels != 1;
    requireObject(report, QStringLiteral("MemoStudyTitleOneChannel")).visible = channels == 1;
    static const QRegularExpression channelVariable(QStringLiteral("\\[(?:channelName|ST/[A-Za-z_]+)\\((\\d+)\\)\\]"));
    report.forEachMemo([&](holter::rpt::MemoView& memo) {
        for (const QString& line : memo.lines)
            for (auto it = channelVariable.globalMatch(line); it.hasNext();)
                if (it.next().captured(1).toInt() >= channels)
                    memo.visible = false;
    });
}

int TFormHolterReport::insertGraphicView(int page, const QString& placeholder, const QString& className,
                                         const QString& name)
{
    View& source = requireObject(report, placeholder);
    source.visible = false;
    std::unique_ptr<View> view = holter::rpt::createObject(className);
    view->name = name;
    view->band = source.band;
    view->setBounds(source.x, source.y, source.dx, source.dy);
    view->frameTyp = source.frameTyp;
    view->frameWidth = source.frameWidth;
    view->frameColor = source.frameColor;
    return report.page(page).appendObject(std::move(view));
}
