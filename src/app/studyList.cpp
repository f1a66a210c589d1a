#include "app/studyList.h"

#include "model/holterDatabase.h"
#include "platform/dateText.h"
#include "platform/i18n.h"
#include "platform/uiText.h"

#include <QStringList>

#include <algorithm>
#include <cctype>

namespace holter {

namespace {

int sign(long long v)
{
    return (v > 0) - (v < 0);
}

// One "%Nd" conversion: white space skipped, an optional sign, then digits,
// at most `width` characters in all.
bool scanNumber(const std::string& text, size_t& pos, int width, int& value)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    const size_t end = std::min(text.size(), pos + static_cast<size_t>(width));
    bool negative = false;
    if (pos < end && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t first = pos;
    long v = 0;
    while (pos < end && std::isdigit(static_cast<unsigned char>(text[pos])))
        v = v * 10 + (text[pos++] - '0');
    if (pos == first)
        return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

bool scanSix(const std::string& text, int (&f)[6])
{
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i)
        if (!scanNumber(text, pos, widths[i], f[i]))
            return false;
    return true;
}

} // namespace

QDate parseStudyDate(const std::string& text)
{
    int f[6] = {};
    if (!scanSix(text, f))
        return {};
    return QDate(f[0], f[1], f[2]);
}

QDateTime parseStudyDateTime(const std::string& text)
{
    int f[6] = {};
    if (!scanSix(text, f))
        return {};
    const QDate date(f[0], f[1], f[2]);
    const QTime time(f[3], f[4], f[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString StudyListRow::cell(int column) const
{
    switch (column) {
    case 0:
        return QString::number(id);
    case 1:
        return surname;
    case 2:
        return name;
    case 3:
        return dateText;
    case 4:
        return stateText;
    }
    return {};
}

QString StudyListRow::label() const
{
    return QString::fromStdString(i18n::tr("N°")) + QLatin1Char(' ') + QString::number(id) + QStringLiteral(" (")
           + QStringList{name, surname}.join(QLatin1Char(' ')).trimmed() + QStringLiteral(", ") + dateText
           + QLatin1Char(')');
}

std::vector<StudyListRow> readStudyList(THolterDatabase& database, const QLocale& locale)
{
    std::vector<StudyListRow> rows;
    StudyData record;
    for (bool more = database.firstStudy(record); more; more = database.nextStudy(record)) {
        if (record.status != ACQUIRED_STUDY && record.status != PROCESSED_STUDY)
            continue;
        StudyListRow row;
        row.id = record.id;
        row.status = record.status;
        // A failed lookup leaves another patient in the record: never shown.
        PatientData patient;
        if (database.findPatient(record.patientId, patient)) {
            row.surname = QString::fromStdString(patient.surname);
            row.name = QString::fromStdString(patient.name);
        }
        row.date = parseStudyDateTime(record.studyDateTime);
        if (row.date.isValid())
            row.dateText = shortDateText(row.date.date(), locale) + QLatin1Char(' ')
                           + locale.toString(row.date.time(), QLocale::ShortFormat);
        row.stateText = record.status == ACQUIRED_STUDY ? uiText("Adquirido") : uiText("Procesado");
        rows.push_back(std::move(row));
    }
    return rows;
}

int compareFoldedAZ(const QString& a, const QString& b)
{
    auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return sign(static_cast<long long>(a.size()) - b.size());
}

int compareStudyRows(const StudyListRow& a, const StudyListRow& b, int column)
{
    switch (column) {
    case 0:
        return sign(static_cast<long long>(b.id) - a.id);
    case 3:
        if (!a.date.isValid() || !b.date.isValid())
            return 0;
        return b.date > a.date ? 1 : b.date < a.date ? -1 : 0;
    default:
        return compareFoldedAZ(a.cell(column), b.cell(column));
    }
}

void StudyListSort::click(int clicked)
{
    if (clicked == column)
        direction = -direction;
    else
        column = clicked;
}

void sortStudyRows(std::vector<StudyListRow>& rows, const StudyListSort& sort)
{
    std::stable_sort(rows.begin(), rows.end(), [&sort](const StudyListRow& a, const StudyListRow& b) {
        if (sort.column == 3 && a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return compareStudyRows(a, b, sort.column) * sort.direction < 0;
    });
}

} // namespace holter
