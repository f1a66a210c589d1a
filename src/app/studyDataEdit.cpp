#include "app/studyDataEdit.h"

#include "analysis/analysisRegistration.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/studyReview.h"
#include "platform/dateText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/textcodec.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <string>

namespace holter {

const std::array<StudyTextField, 9> kStudyDataTexts = {{
    {"patient/age", &StudyData::patientAge, 10},
    {"patient/weight", &StudyData::patientWeight, 10},
    {"patient/height", &StudyData::patientHeight, 10},
    {"institutionName", &StudyData::institutionName, 50},
    {"doctorName", &StudyData::doctorName, 50},
    {"referringDoctorName", &StudyData::referringDoctorName, 50},
    {"treatment", &StudyData::treatment, 100},
    {"indication", &StudyData::indication, 100},
    {"comments", &StudyData::comments, 100},
}};

QDateTime recordingDateTimeOf(const std::string& text)
{
    const DateTimeText t = readDateTimeText(text);
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

std::string dateTimeText(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return buffer;
}

QString dateTimeFieldText(const QDateTime& dateTime, const QLocale& locale)
{
    if (!dateTime.isValid())
        return {};
    return shortDateText(dateTime.date(), locale) + QLatin1Char(' ')
           + locale.toString(dateTime.time(), QLocale::ShortFormat);
}

QDateTime readDateTimeField(const QString& text, const QString& shownText, const QDateTime& shown,
                            const QLocale& locale, QDate today)
{
    if (shown.isValid() && text == shownText)
        return shown;
    return parseShortDateTime(text, locale, today);
}

QString recordingSourceText(const std::string& deviceType)
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"file", i18n::textId("Archivo importado")},
        {"memory card", i18n::textId("Tarjeta de memoria removible")},
        {"lpt", i18n::textId("Puerto paralelo")},
        {"lpt1", i18n::textId("Puerto paralelo")},
        {"lpt2", i18n::textId("Puerto paralelo")},
    };
    for (const auto& [kind, words] : kinds)
        if (QString::fromStdString(deviceType).compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return QString::fromStdString(i18n::tr(words));
    return QString::fromStdString(deviceType);
}

QString invalidDateTimeMessage(const QLocale& locale)
{
    QString message = QString::fromStdString(i18n::translateFormat(
        i18n::kDefaultDomain,
        "La fecha/hora de inicio de la grabación no es válida.\nDebe ingresar una fecha/hora en formato << %s %s >>"));
    // Filled by hand: the patterns are not printf arguments.
    for (const QString& pattern : {shortDateFormat(locale), locale.timeFormat(QLocale::ShortFormat)}) {
        const qsizetype at = message.indexOf(QLatin1String("%s"));
        if (at >= 0)
            message.replace(at, 2, patternHint(pattern));
    }
    return message;
}

bool acceptableBirthDate(const QString& typed, const QString& shown, const QLocale& locale, QDate today)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || typed == shown)
        return true;
    // A date alone: no blank, so no time either. Two-digit years are read
    // in the hundred years that end with this one.
    if (text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    const QDateTime read = parseShortDateTime(text, locale, today.addYears(-49));
    return read.isValid() && read.date() <= today;
}

QString invalidBirthDateMessage(const QLocale& locale)
{
    QString message = QString::fromStdString(i18n::translateFormat(
        i18n::kDefaultDomain, "La fecha de nacimiento no es válida.\nDebe ingresar una fecha en formato << %s >>"));
    // Filled by hand: the pattern is not a printf argument.
    const qsizetype at = message.indexOf(QLatin1String("%s"));
    if (at >= 0)
        message.replace(at, 2, patternHint(shortDateFormat(locale)));
    return message;
}

QString patientLabel(const PatientData& patient)
{
    return QString::fromStdString(patient.name) + QLatin1Char(' ') + QString::fromStdString(patient.surname);
}

StudyData studyRecordOf(THolterStudy& study)
{
    StudyData record;
    record.id = study.id;
    record.patientId = study.patientId;
    // A property longer than its field (set elsewhere than here) is cut
    // at a character boundary rather than overrun the record.
    for (const StudyTextField& f : kStudyDataTexts)
        record.*f.member = text::fitToWidth(study.properties[f.property], f.width);
    record.recordingDateTime = study.recordingDateTime;
    return record;
}

void applyStudyRecord(THolterDatabase& database, THolterStudy& study, const StudyData& record)
{
    // What the disk refused is taken back: the window and the report must not
    // show data that reopening the study would not.
    const int patientBefore = study.patientId;
    const auto propertiesBefore = study.properties;
    const std::string recordedBefore = study.recordingDateTime;
    study.patientId = record.patientId;
    for (const StudyTextField& f : kStudyDataTexts)
        study.properties[f.property] = record.*f.member;
    study.recordingDateTime = record.recordingDateTime;
    PatientData patient;
    if (database.findPatient(record.patientId, patient))
        copyPatientProperties(study.properties, patient);
    try {
        storeStudyEdit(study.id, StudyEdit::StudyDataForm, [&] { database.saveStudy(&study); });
    } catch (const holter::SaveNotUndoneError&) {
        // Stored after all: its periods move as on a save.
        retimeAnalyses(study, recordedBefore);
        throw;
    } catch (...) {
        study.patientId = patientBefore;
        study.properties = propertiesBefore;
        study.recordingDateTime = recordedBefore;
        throw;
    }
    // The awake and asleep periods are times of day: a new start moves them.
    retimeAnalyses(study, recordedBefore);
}

QString analysedSpanText(const THolterStudy& study)
{
    const auto span = study.reportData ? analysedSpan(*study.reportData) : std::nullopt;
    if (!span)
        return {};
    return QString::fromStdString(i18n::fillIn(
        i18n::translateFormat(i18n::kDefaultDomain, "Analizado: %s a %s"),
        // Whole seconds reached, as the length counts them.
        {hoursMinutesSeconds(static_cast<qint64>(std::floor(span->start))).toStdString(),
         hoursMinutesSeconds(static_cast<qint64>(std::floor(span->end))).toStdString()}));
}

QString recordingLengthText(const QString& stored)
{
    bool ok = false;
    const qlonglong seconds = stored.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return stored;
    return hoursMinutesSeconds(seconds);
}

} // namespace holter
