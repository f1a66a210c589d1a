/*
 * Edits the report's print options: which sections print, how event strips print, and the
 * full-disclosure range, page length, channels and amplitude. The constructor creates one check
 * box for each Table and Graphic row of reportSections() and keeps it in sectionBoxes at that
 * row's index; Other rows get null there. exec() loads the stored options into the controls
 * through FormShow(). btOKClick validates everything, writes every option, saves, rolls back if
 * the save fails, and copies the print options to the database defaults. The file also holds
 * helpers that read a range end and an amplitude factor from option text.
 */
#include "report/ui/fReportOptions.h"

#include "model/holterDatabase.h"
#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "report/reportSections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using holter::i18n::textId;

namespace holter {

namespace {

// "%d:%d" as scanf reads it: blanks, a signed number, ':', blanks, a signed
// number; what follows is ignored.
bool readClock(const std::string& text, int& hour, int& minute)
{
    std::size_t i = 0;
    // Skips blanks, takes an optional sign, then reads up to 9 digits, which keeps stoi inside int
    // range (999999999 is below 2^31); a sign with no digit after it fails.
    auto number = [&](int& out) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t begin = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t digits = i;
        // The cap stops reading inside a longer number: with "1234567890:00" the hour reads
        // 123456789, the next character is '0' rather than ':', and the read fails.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 9)
            ++i;
        if (i == digits)
            return false;
        out = std::stoi(text.substr(begin, i - begin));
        return true;
    };
    // No blank is allowed before the ':', as with scanf: "7 :05" fails, while " 7: 05" gives 7 and
    // 5.
    if (!number(hour) || i >= text.size() || text[i] != ':')
        return false;
    ++i;
    // Text after the minutes is ignored, so "7:05pm" gives 7 and 5.
    return number(minute);
}

} // namespace

// A non-empty date-time option wins; if it does not read, the result is the fallback, and the hour
// option is not tried. Otherwise the clock falls on the recording's day, or on the next day when
// it comes earlier than the recording's start time.
double rangeOptionDateTime(const QString& dateTimeOption, const QString& hourOption, double recordingStart,
                           double fallback)
{
    if (!dateTimeOption.isEmpty()) {
        double t = 0;
        return readDateTimeOption(dateTimeOption, t) ? t : fallback;
    }
    int hour = 0, minute = 0;
    if (hourOption.isEmpty() || !readClock(hourOption.toStdString(), hour, minute))
        return fallback;
    const DayTime start = dayTime(recordingStart);
    // Computed in long long because the hour may have up to 9 digits.
    const long long s = hour * 3600LL + minute * 60LL;
    // Example: a recording that starts at 22:30 has 81000 s into its day; "01:15" gives s = 4500 <
    // 81000, so the next day. "22:30" gives s = 81000, which is not smaller, so the same day.
    const long long day = start.day + (s < start.milliseconds / 1000 ? 1 : 0);
    return double(day) + double(s) / kSecondsPerDay;
}

// Commas become points, so "2,5" and "2.5" both read as 2.5; callers accept only a result above 0
// as a factor.
double amplitudeFactor(const QString& text)
{
    std::string t = text.toStdString();
    for (char& c : t)
        if (c == ',')
            c = '.';
    return numtext::leadingDouble(t);
}

} // namespace holter

namespace {

// Case-insensitive, so "TRUE" counts; any other text reads as false.
bool isTrueOption(const std::string& value)
{
    return QString::fromStdString(value).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Options are always written in lowercase.
std::string flag(bool on)
{
    return on ? "true" : "false";
}

} // namespace

TFormReportOptions::TFormReportOptions(QWidget* parent, THolterDatabase* database, THolterReportData& data,
                                       double recordingStart_, int channelCount_)
    : THolterDialog(parent), database_(database), reportData(data), recordingStart(recordingStart_),
      channelCount(channelCount_)
{
    setWindowTitle(text("Opciones avanzadas de informe"));
    setFixedSize(640, 500);

    auto group = [this](const char* heading, int x, int y, int w, int h) {
        auto* g = new QGroupBox(text(heading), this);
        g->setGeometry(x, y, w, h);
        return g;
    };
    auto check = [this](QWidget* parent, const char* caption, int x, int y, int w) {
        auto* c = new QCheckBox(text(caption), parent);
        c->setGeometry(x, y, w, 20);
        return c;
    };

    QGroupBox* tables = group(textId("Imprimir tablas"), 8, 8, 308, 226);
    const std::vector<holter::ReportSection>& sections = holter::reportSections();
    // One slot per row of reportSections(), null for Other rows, so index i always refers to row
    // i; FormShow, btOKClick and sectionBox all rely on this.
    sectionBoxes.assign(sections.size(), nullptr);
    // One column of check boxes per kind, in the table's order.
    auto column = [&](QGroupBox* box, holter::ReportSection::Kind kind, int width) {
        // Boxes start 24 px down inside their group and step down 22 px each.
        int y = 24;
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].kind == kind) {
                sectionBoxes[i] = check(box, sections[i].caption, 12, y, width);
                y += 22;
            }
    };
    column(tables, holter::ReportSection::Table, 284);

    // The graphics column widens to its longest caption, and the window with it.
    QStringList graphicsCaptions;
    for (const holter::ReportSection& section : sections)
        if (section.kind == holter::ReportSection::Graphic)
            graphicsCaptions << text(section.caption);
    // At least 308 px; otherwise the widest translated caption plus 24 px. Example: captions 350
    // px wide make the group 374 px and the window 324 + 374 + 8 = 706 px.
    const int graphicsWidth = std::max(308, holter::checkBoxWidth(*this, graphicsCaptions) + 24);
    setFixedSize(324 + graphicsWidth + 8, 500);
    QGroupBox* graphics = group(textId("Imprimir gráficos"), 324, 8, graphicsWidth, 226);
    // Boxes are 18 px narrower than the group so they stay inside its frame.
    column(graphics, holter::ReportSection::Graphic, graphicsWidth - 18);

    // Spans both columns: from x 8 to the graphics group's right edge at 324 + graphicsWidth.
    QGroupBox* strips = group(textId("Impresión de tiras de eventos"), 8, 240, 316 + graphicsWidth, 70);
    rbPrintCompleteEventFalse =
        new QRadioButton(text("Imprimir solamente el comienzo (una sola tira de 7,5 seg.)"), strips);
    rbPrintCompleteEventFalse->setGeometry(12, 22, 600, 20);
    rbPrintCompleteEventTrue =
        new QRadioButton(text("Imprimir toda la duración (una o más tiras de 7,5 seg.)"), strips);
    rbPrintCompleteEventTrue->setGeometry(12, 44, 600, 20);

    auto* fullDisclosure = new QGroupBox(this);
    fullDisclosure->setGeometry(8, 316, 316 + graphicsWidth, 138);
    checkPrintFullDisclosure =
        check(fullDisclosure, textId("Imprimir ECG comprimido (\"full disclosure\")"), 12, 8, 400);
    QFont bold = checkPrintFullDisclosure->font();
    bold.setBold(true);
    checkPrintFullDisclosure->setFont(bold);

    lbFullDisclosureMinPerPage = new QLabel(text("Minutos por página"), fullDisclosure);
    lbFullDisclosureMinPerPage->setGeometry(30, 36, 130, 22);
    comboFullDisclosureMinPerPage = new QComboBox(fullDisclosure);
    // A fixed list of values; FormShow selects the stored one, or index 0 (20 minutes) when it is
    // not in the list.
    comboFullDisclosureMinPerPage->addItems({"20", "30", "60", "120"});
    comboFullDisclosureMinPerPage->setGeometry(164, 34, 70, 24);
    lbFullDisclosureHeightFactor = new QLabel(text("Factor de amplitud"), fullDisclosure);
    lbFullDisclosureHeightFactor->setGeometry(262, 36, 130, 22);
    comboFullDisclosureHeightFactor = new QComboBox(fullDisclosure);
    // Editable so any factor can be typed; NoInsert keeps typed values out of the list.
    comboFullDisclosureHeightFactor->setEditable(true);
    comboFullDisclosureHeightFactor->setInsertPolicy(QComboBox::NoInsert);
    for (const char* factor : {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"})
        comboFullDisclosureHeightFactor->addItem(holter::localDecimalText(QString::fromLatin1(factor)));
    // Index 4, "2.5", remains the factor shown until a stored factor above 0 replaces it.
    comboFullDisclosureHeightFactor->setCurrentIndex(4);
    comboFullDisclosureHeightFactor->setGeometry(396, 34, 70, 24);

    checkFullDisclosurePrintChannel1 = check(fullDisclosure, textId("Canal 1"), 30, 64, 90);
    checkFullDisclosurePrintChannel2 = check(fullDisclosure, textId("Canal 2"), 126, 64, 90);
    checkFullDisclosurePrintChannel3 = check(fullDisclosure, textId("Canal 3"), 222, 64, 90);

    auto datePicker = [fullDisclosure](int x) {
        auto* d = new QDateEdit(fullDisclosure);
        d->setCalendarPopup(true);
        d->setDisplayFormat(holter::shortDateFormat());
        d->setGeometry(x, 90, 110, 24);
        return d;
    };
    auto timePicker = [fullDisclosure](int x) {
        auto* t = new QTimeEdit(fullDisclosure);
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setGeometry(x, 90, 70, 24);
        return t;
    };
    lbFullDisclosureStartTime = new QLabel(text("Horario:  desde"), fullDisclosure);
    lbFullDisclosureStartTime->setGeometry(30, 92, 110, 22);
    dtpDateStart = datePicker(142);
    dtpTimeStart = timePicker(256);
    lbFullDisclosureEndTime = new QLabel(text("hasta"), fullDisclosure);
    lbFullDisclosureEndTime->setGeometry(346, 92, 44, 22);
    dtpDateEnd = datePicker(392);
    dtpTimeEnd = timePicker(506);
    lbFullDisclosureHint =
        new QLabel(text("NOTA: se recomienda imprimir un canal a 30 min/pág. o dos canales a 20 min/pág."),
                   fullDisclosure);
    lbFullDisclosureHint->setGeometry(30, 116, 588, 18);

    btOK = new QPushButton(text("Aceptar"), this);
    // Both buttons are aligned to the right: Cancel ends at 324 + graphicsWidth, 8 px short of the
    // window's width.
    btOK->setGeometry(154 + graphicsWidth, 464, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(244 + graphicsWidth, 464, 80, 28);
    btCancel->setAutoDefault(false);

    // Pickers start on the recording start and an hour later.
    setStart(0.0);
    // FormShow sets both pickers again on every showing.
    setEnd(1.0 / 24.0);

    connectGuarded(btOK, &QPushButton::clicked, &TFormReportOptions::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormReportOptions::reject);
    // clicked fires only on user clicks, not on setChecked, which is why FormShow applies the
    // enabling itself.
    connectGuarded(checkPrintFullDisclosure, &QCheckBox::clicked, &TFormReportOptions::checkPrintFullDisclosureClick);
}

int TFormReportOptions::exec()
{
    // The controls are reloaded from the stored options on every showing.
    FormShow();
    return THolterDialog::exec();
}

void TFormReportOptions::setStart(double dateTime)
{
    // Splits one date-time value between the date picker and the time picker.
    const QDateTime dt = holter::toQDateTime(dateTime);
    dtpDateStart->setDate(dt.date());
    dtpTimeStart->setTime(dt.time());
}

void TFormReportOptions::setEnd(double dateTime)
{
    const QDateTime dt = holter::toQDateTime(dateTime);
    dtpDateEnd->setDate(dt.date());
    dtpTimeEnd->setTime(dt.time());
}

void TFormReportOptions::FormShow()
{
    auto option = [this](const std::string& key) { return reportData.getOption(key); };
    auto qoption = [this](const std::string& key) { return QString::fromStdString(reportData.getOption(key)); };

    const std::vector<holter::ReportSection>& sections = holter::reportSections();
    // Only Table and Graphic rows have boxes; the two Other options are shown by the radio buttons
    // and the full-disclosure check below.
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sectionBoxes[i])
            sectionBoxes[i]->setChecked(isTrueOption(option(sections[i].key)));

    // The start-only choice is checked first, so any option other than "true" leaves it selected;
    // checking the other radio button clears it.
    rbPrintCompleteEventFalse->setChecked(true);
    if (isTrueOption(option("printCompleteEvent")))
        rbPrintCompleteEventTrue->setChecked(true);

    checkPrintFullDisclosure->setChecked(isTrueOption(option("printFullDisclosure")));
    // Called directly because setChecked does not emit clicked.
    enableFullDisclosureControls(checkPrintFullDisclosure->isChecked());

    // An option that does not read shows the default range, never what an
    // earlier study left in the pickers.
    setStart(holter::rangeOptionDateTime(qoption("fullDisclosureStartDateTime"), qoption("fullDisclosureStartTime"),
                                         recordingStart, recordingStart));
    setEnd(holter::rangeOptionDateTime(qoption("fullDisclosureEndDateTime"), qoption("fullDisclosureEndTime"),
                                       recordingStart, recordingStart + 1.0 / 24.0));

    // An exact text match; an unknown stored count shows the first entry.
    const int minutes = comboFullDisclosureMinPerPage->findText(qoption("fullDisclosureMinutesPerPage"));
    comboFullDisclosureMinPerPage->setCurrentIndex(minutes >= 0 ? minutes : 0);

    checkFullDisclosurePrintChannel1->setChecked(isTrueOption(option("fullDisclosurePrintChannel(0)")));
    checkFullDisclosurePrintChannel2->setChecked(isTrueOption(option("fullDisclosurePrintChannel(1)")));
    // The third channel is checked only on studies with more than two channels and is hidden
    // otherwise, so on OK it reads unchecked and "false" is stored for it.
    checkFullDisclosurePrintChannel3->setChecked(channelCount > 2 &&
                                                 isTrueOption(option("fullDisclosurePrintChannel(2)")));
    checkFullDisclosurePrintChannel3->setVisible(channelCount > 2);

    const QString factor = qoption("fullDisclosureHeightFactor");
    // A stored factor is shown with the local separator; one not above 0 leaves the combo's
    // current text in place.
    if (holter::amplitudeFactor(factor) > 0)
        comboFullDisclosureHeightFactor->setEditText(holter::localDecimalText(factor));
}

void TFormReportOptions::enableFullDisclosureControls(bool enabled)
{
    QWidget* const controls[] = {lbFullDisclosureMinPerPage,       comboFullDisclosureMinPerPage,
                                 checkFullDisclosurePrintChannel1, checkFullDisclosurePrintChannel2,
                                 checkFullDisclosurePrintChannel3, lbFullDisclosureHeightFactor,
                                 comboFullDisclosureHeightFactor,  lbFullDisclosureStartTime,
                                 lbFullDisclosureEndTime,          dtpDateStart,
                                 dtpTimeStart,                     dtpDateEnd,
                                 dtpTimeEnd,                       lbFullDisclosureHint};
    for (QWidget* w : controls)
        w->setEnabled(enabled);
}

void TFormReportOptions::checkPrintFullDisclosureClick()
{
    enableFullDisclosureControls(checkPrintFullDisclosure->isChecked());
}

void TFormReportOptions::btOKClick()
{
    // Shows the message and focuses the control; callers return its void result, which leaves
    // btOKClick with the dialog still open.
    auto refuse = [this](const QString& message, QWidget* focus) {
        holter::userMessages().showMessage(this, message);
        if (focus)
            focus->setFocus();
    };

    // Everything is checked before anything is written, so a refused OK
    // leaves the report data as it was.
    std::vector<std::pair<std::string, std::string>> options;
    const std::vector<holter::ReportSection>& sections = holter::reportSections();
    // Every row becomes an option; an Other row without a control handled here throws DialogError,
    // so a new Other row needs a branch below.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const char* key = sections[i].key;
        bool on = false;
        if (sectionBoxes[i])
            on = sectionBoxes[i]->isChecked();
        else if (key == std::string_view("printCompleteEvent"))
            on = rbPrintCompleteEventTrue->isChecked();
        else if (key == std::string_view("printFullDisclosure"))
            on = checkPrintFullDisclosure->isChecked();
        else
            throw holter::DialogError(std::string("TFormReportOptions : opción sin control: ") + key);
        options.emplace_back(key, flag(on));
    }

    // The range, page, channel and factor options are checked and written only when full
    // disclosure prints; otherwise the stored values stay as they were.
    if (checkPrintFullDisclosure->isChecked()) {
        // The translated format's two "%s" are replaced in turn, each replace taking the first one
        // still left: the date pattern hint first, then the time pattern hint.
        const QString formatMessage = [this] {
            const std::string format =
                holter::i18n::translateFormat(holter::i18n::kDefaultDomain, "Debe ingresar una fecha/hora en formato << %s %s >>");
            QString m = QString::fromStdString(format);
            m.replace(m.indexOf(QLatin1String("%s")), 2, holter::patternHint(holter::shortDateFormat()));
            m.replace(m.indexOf(QLatin1String("%s")), 2, holter::patternHint(holter::longTimeFormat()));
            return m;
        }();
        const QDateTime start(dtpDateStart->date(), dtpTimeStart->time());
        if (!start.isValid())
            return refuse(formatMessage, dtpDateStart);
        const QDateTime end(dtpDateEnd->date(), dtpTimeEnd->time());
        if (!end.isValid())
            return refuse(formatMessage, dtpDateEnd);
        // Equal times are refused too: the end must come strictly after the start.
        if (start >= end)
            return refuse(text("La fecha/hora final debe ser posterior a la inicial"), dtpDateEnd);
        // The hidden third box is unchecked on a two-channel study, so one of the first two must
        // be checked there.
        if (!checkFullDisclosurePrintChannel1->isChecked() && !checkFullDisclosurePrintChannel2->isChecked() &&
            !checkFullDisclosurePrintChannel3->isChecked())
            return refuse(text("Debe seleccionar al menos un canal para imprimir"), nullptr);
        QString factor = comboFullDisclosureHeightFactor->currentText();
        // The negated test also refuses a NaN, since no comparison with NaN is true.
        if (!(holter::amplitudeFactor(factor) > 0))
            return refuse(text("Debe ingresar un número positivo para el factor de amplitud"),
                          comboFullDisclosureHeightFactor);
        // A comma typed as the decimal separator is stored as the point the
        // readers of the option expect.
        factor = holter::plainDecimalText(factor);

        // The range is stored only as ISO date-time options; rangeOptionDateTime reads those
        // before any hour-only option.
        options.insert(options.end(), {
            {"fullDisclosureStartDateTime", holter::isoDateTimeText(holter::fromQDateTime(start)).toStdString()},
            {"fullDisclosureEndDateTime", holter::isoDateTimeText(holter::fromQDateTime(end)).toStdString()},
            {"fullDisclosureMinutesPerPage", comboFullDisclosureMinPerPage->currentText().toStdString()},
            {"fullDisclosurePrintChannel(0)", flag(checkFullDisclosurePrintChannel1->isChecked())},
            {"fullDisclosurePrintChannel(1)", flag(checkFullDisclosurePrintChannel2->isChecked())},
            {"fullDisclosurePrintChannel(2)", flag(checkFullDisclosurePrintChannel3->isChecked())},
            {"fullDisclosureHeightFactor", factor.toStdString()},
        });
    }

    // What the disk refused is taken back: the report prints what is stored,
    // and a later save of the study's report data does not store options
    // the user then cancelled.
    std::vector<std::pair<std::string, std::string>> stored;
    // Each option's earlier value is recorded before it is overwritten; these are plain strings,
    // so a rollback sets values back and never removes a key.
    for (const auto& [key, value] : options) {
        stored.emplace_back(key, reportData.getOption(key));
        reportData.setOption(key, value);
    }
    try {
        reportData.save();
    } catch (...) {
        // Restored newest first; the rethrow skips the database copy and done(), so the dialog
        // stays open.
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            reportData.setOption(it->first, it->second);
        throw;
    }

    // Defaults are copied only after a successful save, from the values now stored; with no
    // database this step is skipped.
    if (database_)
        for (const char* key : kPrintOptionKeys)
            database_->setDefaultReportOption(key, reportData.getOption(key));
    done(mrOk);
}

// Returns the box of the row with this key, or null for an Other row's key or an unknown key.
QCheckBox* TFormReportOptions::sectionBox(const char* key) const
{
    const std::vector<holter::ReportSection>& sections = holter::reportSections();
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].key == std::string_view(key))
            return sectionBoxes[i];
    return nullptr;
}
