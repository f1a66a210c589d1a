/*
 * Builds the Holter report from the template in the program's resources and fills it from one
 * study. The constructor loads and checks the template and binds the engine's six named data sets,
 * the value handler and the rect handler to this form's methods. prepareReport sets the study and
 * recording start, then reads the options, edits the template and translates its memos, in that
 * order, before the engine prepares the pages. readReportOptions turns the study's report options
 * into section flags and the full-disclosure window, in seconds from the recording start.
 * setupReportLayout then hides bands and placeholders, swaps placeholders for graphic views and
 * drops pages that would print nothing.
 */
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
#include "report/reportFigures.h"
#include "report/reportSections.h"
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

// Only "true" in any letter case counts; empty, missing or any other text is false.
bool isTrue(const std::string& text) { return QString::fromStdString(text).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// "%d:%d" as the toolkit read it: hour and minute of a time of day.
bool readClock(const std::string& text, int& hour, int& minute)
{
    // sscanf ignores what follows the minutes, so "8:30pm" reads as 8 and 30; fewer than two
    // numbers fails.
    if (std::sscanf(text.c_str(), "%d:%d", &hour, &minute) != 2)
        return false;
    // 24:00 and 12:60 are rejected, so the caller keeps its default.
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}

} // namespace

// A configured "language/report" setting wins; without a database or a setting the system locale
// picks Spanish, Italian or Portuguese, and any other language gives English.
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
    // The resources are registered before the template is opened from them, and the graphic
    // classes before insertGraphicView creates views by class name.
    initReportResources();
    holter::rpt::registerGraphicViews();
    QFile file(QStringLiteral(":/report/holterReport.xml"));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError("the report template is missing from the program");
    report.loadTemplate(file);
    // A name the template and the figures do not share would print blank.
    holter::checkReportFigures(report, holter::placedReportGraphics());
    report.setTitle(QString::fromStdString(holter::i18n::tr("Informe")) + QStringLiteral(" Mirovanta Holter"));
    using holter::rpt::UserDataSet;
    // The engine reaches each data set by the name the template gives it, through its first,
    // end-of-data and next callbacks, all bound to this form.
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

// Gives an empty string when there is no database.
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

// No study counts as 0 hours, which setupReportLayout treats as a 24-hour recording.
int TFormHolterReport::beatHours() const { return study ? study->getBeatHours() : 0; }

void TFormHolterReport::prepareReport(THolterStudy* s)
{
    // `s` must not be null: it is dereferenced at once.
    study = s;
    // An unreadable recording date (a new study's zeros) starts at 0.
    recordingStart = holter::recordingStartDateTime(study->recordingDateTime);
    warnings_.clear();
    readReportOptions(study);
    setupReportLayout();
    // The report's own language: the interface keeps its language meanwhile.
    language_ = std::make_unique<holter::i18n::Catalogs>(reportLanguage(database_));
    // The same value handler lets lines with a count pick the plural form from the report's own
    // values.
    translateReportMemos(report, texts(),
                         [this](const QString& name, holter::rpt::Value& value) { reportGetValue(name, value); });
    report.prepare();
}

void TFormHolterReport::readReportOptions(THolterStudy* s)
{
    THolterReportData& data = *s->reportData;
    // Each section stores its flag through a member pointer, so the section table alone decides
    // which options are read.
    for (const holter::ReportSection& section : holter::reportSections())
        this->*section.flag = isTrue(data.getOption(section.key));

    // Times are in days; dayStart is midnight of the recording day, and a clock time is placed on
    // that day.
    const double dayStart = std::floor(recordingStart);
    fullDisclosureStart = 0.0;
    double startDateTime = recordingStart;
    const std::string startText = data.getOption("fullDisclosureStartDateTime");
    int hour = 0, minute = 0;
    if (!startText.empty()) {
        double t = 0;
        if (holter::readDateTimeOption(QString::fromStdString(startText), t)) {
            // A start before the recording is moved up to it, giving a start of 0 s.
            startDateTime = std::max(t, recordingStart);
            fullDisclosureStart = (startDateTime - recordingStart) * 86400.0;
        }
    } else if (readClock(data.getOption("fullDisclosureStartTime"), hour, minute)) {
        double t = dayStart + (hour * 60 + minute) / 1440.0;
        // A clock time earlier than the start lies on the next day: with a 22:00 start, 08:30
        // gives 10.5 h, 37800 s.
        if (t < recordingStart)
            t += 1.0;
        fullDisclosureStart = (t - recordingStart) * 86400.0;
    }

    // Without a readable end option the window is one hour.
    fullDisclosureLength = 3600.0;
    const std::string endText = data.getOption("fullDisclosureEndDateTime");
    if (!endText.empty()) {
        double e = 0;
        if (holter::readDateTimeOption(QString::fromStdString(endText), e)) {
            const double duration = s->signal ? s->signal->getDuration() : 0.0;
            e = std::min(e, recordingStart + duration / 86400.0);
            // The end is capped at the recording's end and measured from startDateTime, which
            // stays at the recording start unless a start date was read; a zero or negative length
            // leaves no full-disclosure page.
            fullDisclosureLength = (e - startDateTime) * 86400.0;
        }
    } else if (readClock(data.getOption("fullDisclosureEndTime"), hour, minute)) {
        double e = dayStart + (hour * 60 + minute) / 1440.0;
        if (e < recordingStart)
            e += 1.0;
        double end = (e - recordingStart) * 86400.0;
        // An end before the start moves a further day: with a 22:00 start, 23:00 to 01:00 gives an
        // end of 10800 s and a length of 7200 s.
        if (end < fullDisclosureStart)
            end += 86400.0;
        fullDisclosureLength = end - fullDisclosureStart;
    }

    // Rows times seconds per row cover the page: 40 × 45 s is 30 min, 60 × 60 s 60 min, 80 × 90 s
    // 120 min; any other value, empty included, gives 30 × 40 s, 20 min.
    switch (holter::numtext::leadingInt(data.getOption("fullDisclosureMinutesPerPage"))) {
    case 30: fullDisclosureRowsPerPage = 40; fullDisclosureSecondsPerRow = 45.0; break;
    case 60: fullDisclosureRowsPerPage = 60; fullDisclosureSecondsPerRow = 60.0; break;
    case 120: fullDisclosureRowsPerPage = 80; fullDisclosureSecondsPerRow = 90.0; break;
    default: fullDisclosureRowsPerPage = 30; fullDisclosureSecondsPerRow = 40.0; break;
    }

    // At most four channels are read, and one the signal lacks never prints whatever its option
    // says.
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
    // A zero, negative or unreadable factor falls back to 2.5.
    fullDisclosureHeightFactor = f > 0 ? f : 2.5;
}

namespace {

View& requireObject(const holter::rpt::Report& report, const QString& name)
{
    View* v = report.findObject(name);
    // A missing name stops the report with an error naming it rather than printing without it.
    if (!v)
        throw ReportError("report template: no object named " + name.toStdString());
    return *v;
}

} // namespace

void TFormHolterReport::setupReportLayout()
{
    // Also true without a study, as beatHours is then 0.
    const bool only24 = beatHours() <= 24;
    auto hide = [this](const char* band) { requireObject(report, QString::fromLatin1(band)).visible = false; };
    auto insert = [this](const holter::ReportGraphic& g, const QString& suffix = QString()) {
        insertGraphicView(QString::fromLatin1(g.placeholder) + suffix, QString::fromLatin1(g.className),
                          QString::fromLatin1(g.name) + suffix);
    };
    // Channels the study lacks get no view: their placeholders stay hidden.
    const int channels = channelCount();
    for (const holter::ReportSection& section : holter::reportSections()) {
        const bool print = this->*section.flag;
        if (section.kind == holter::ReportSection::Table) {
            // The 48-hour detail band is the third.
            if (!print)
                for (const char* band : section.bands)
                    hide(band);
            else if (only24)
                hide(section.bands[2]);
        } else if (section.kind == holter::ReportSection::Graphic) {
            // An unprinted graphic section hides only its first band.
            if (!print) {
                hide(section.bands.front());
                continue;
            }
            for (const holter::ReportGraphic& g : section.graphics) {
                if (!section.perChannel)
                    insert(g);
                else
                    for (int n = 1; n <= 3; ++n) {
                        // Per-channel placeholders carry the suffixes 1 to 3, and the inserted
                        // view takes the same suffix on its name.
                        if (n <= channels)
                            insert(g, QString::number(n));
                        else
                            requireObject(report, QString::fromLatin1(g.placeholder) + QString::number(n)).visible =
                                false;
                    }
            }
        }
    }
    // The event strip view is inserted whatever the options.
    insert(holter::kEventStripGraphic);
    // Bands whose data set gives no record are hidden, and their pages,
    // which would print as header and footer alone, go.
    bool anyEvent = false;
    // The loop stops at the first event marked for the report.
    for (int i = 0; study && study->events && i < study->events->getCount() && !anyEvent; ++i)
        anyEvent = study->events->getEvent(i)->inReport;
    if (!anyEvent)
        hide("bandEventStrip");
    // A page exists only for a positive length starting before the end of the recorded signal.
    const bool anyFullDisclosurePage = fullDisclosureLength > 0 && fullDisclosureStart < recordedSeconds();
    if (!anyFullDisclosurePage)
        hide("bandFullDisclosure");
    if (printCompleteEvent)
        insert(holter::kEventStripMoreGraphic);
    if (printFullDisclosure)
        insert(holter::kFullDisclosureGraphic);

    hideMissingChannels(channels);

    // A page goes when it carries the first band of a section, or the
    // events' band, and none of them prints.
    std::vector<std::pair<QString, bool>> pageBands = {{QStringLiteral("bandEventStrip"), anyEvent}};
    // The full-disclosure band counts as printing only when its flag is set and a page of it
    // exists.
    for (const holter::ReportSection& section : holter::reportSections())
        if (!section.bands.empty())
            pageBands.emplace_back(QString::fromLatin1(section.bands.front()),
                                   this->*section.flag && (section.flag != &TFormHolterReport::printFullDisclosure ||
                                                           anyFullDisclosurePage));
    // Last first, so the pages still to look at keep their places.
    for (int page = report.pageCount() - 1; page >= 0; --page) {
        bool carries = false, prints = false;
        for (const auto& [band, on] : pageBands)
            if (report.page(page).findBand(band)) {
                carries = true;
                prints = prints || on;
            }
        // Pages carrying none of the listed bands always stay.
        if (carries && !prints)
            report.deletePage(page);
    }
}

int TFormHolterReport::channelCount() const
{
    // A negative channel count reads as 0.
    return study && study->signal ? std::max(study->signal->channelCount, 0) : 0;
}

void TFormHolterReport::hideMissingChannels(int channels)
{
    // The template is laid out for three channels; the title says how many
    // the study has, and the texts of a channel it lacks (its name, values
    // and table cells) print nothing.
    requireObject(report, QStringLiteral("MemoStudyTitle")).visible = channels != 1;
    // Exactly one of the two titles shows.
    requireObject(report, QStringLiteral("MemoStudyTitleOneChannel")).visible = channels == 1;
    // The index in brackets counts from zero, so with two channels a memo naming channelName(2) is
    // hidden.
    static const QRegularExpression channelVariable(QStringLiteral("\\[(?:channelName|ST/[A-Za-z_]+)\\((\\d+)\\)\\]"));
    report.forEachMemo([&](holter::rpt::MemoView& memo) {
        for (const QString& line : memo.lines)
            for (auto it = channelVariable.globalMatch(line); it.hasNext();)
                if (it.next().captured(1).toInt() >= channels)
                    memo.visible = false;
    });
}

int TFormHolterReport::insertGraphicView(const QString& placeholder, const QString& className, const QString& name)
{
    // The view takes the placeholder's band, bounds and frame, and the placeholder itself is
    // hidden.
    View& source = requireObject(report, placeholder);
    source.visible = false;
    std::unique_ptr<View> view = holter::rpt::createObject(className);
    view->name = name;
    view->band = source.band;
    view->setBounds(source.x, source.y, source.dx, source.dy);
    view->frameTyp = source.frameTyp;
    view->frameWidth = source.frameWidth;
    view->frameColor = source.frameColor;
    // On the placeholder's page.
    for (int page = 0; page < report.pageCount(); ++page)
        for (int i = 0; i < report.page(page).objectCount(); ++i)
            if (&report.page(page).object(i) == &source)
                return report.page(page).appendObject(std::move(view));
    // The placeholder is found by address, so a placeholder outside every page raises this error.
    throw ReportError("report template: placeholder on no page: " + placeholder.toStdString());
}
