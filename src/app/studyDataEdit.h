#pragma once
// What the study-data dialog edits, kept out of the dialog: its nine texts
// with their record widths and study properties, the recording date-time
// field as the user reads and types it, and the copy between an open study
// and the record the dialog edits.
#include "model/patientData.h"
#include "model/studyData.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstddef>
#include <string>

class THolterDatabase;
class THolterStudy;

namespace holter {

struct StudyTextField {
    const char* property;
    std::string StudyData::*member;
    std::size_t width; // of the record field, its terminator included
};
// Age, weight, height, institution, doctor, referring doctor, treatment,
// indication, comments.
extern const std::array<StudyTextField, 9> kStudyDataTexts;

// The recorder's "recording_length" as the dialog shows it: a number of
// seconds as a duration "h:mm:ss"; any other text (the memory card's
// "24:00 horas") unchanged.
QString recordingLengthText(const QString& stored);

// The span the last processing analysed, "Analizado: h:mm:ss a h:mm:ss"
// from the recording start; empty for a study that stores none.
QString analysedSpanText(const THolterStudy& study);

// The record's "yyyymmddhhnnss" text as a date-time; invalid when its six
// numbers do not form one (the zero date of a new study).
QDateTime recordingDateTimeOf(const std::string& text);
// "yyyymmddhhnnss".
std::string dateTimeText(const QDateTime& dateTime);

// The field's text: short date, a blank, short time; empty for an invalid
// date-time.
QString dateTimeFieldText(const QDateTime& dateTime, const QLocale& locale = QLocale());

// The recording date-time the field holds. A text left as it was shown
// gives the value shown, seconds included (the field shows none, and a
// confirmation to fix a name must not move every clock time of the study);
// any other text is read leniently, seconds when typed. Invalid when the
// text is not a date.
QDateTime readDateTimeField(const QString& text, const QString& shownText, const QDateTime& shown,
                            const QLocale& locale = QLocale(), QDate today = QDate::currentDate());

// The translated message for a field that is not a date, naming the
// locale's short date and time patterns.
// Where a recording came from (its recorder property "device_type": "file",
// "usb", "memory card", "lpt1", ...) in the interface's words; an unknown
// kind as it is stored.
QString recordingSourceText(const std::string& deviceType);

QString invalidDateTimeMessage(const QLocale& locale = QLocale());

// A birth date as typed into the patient's data: blank (not known), the
// text shown left unchanged (a record kept before dates were checked), or
// a date in the order of the locale's short date format that is not after
// `today`; a two-digit year lies in the hundred years that end with this
// one.
bool acceptableBirthDate(const QString& typed, const QString& shown, const QLocale& locale = QLocale(),
                         QDate today = QDate::currentDate());
// The translated message for a birth date that is not one, naming the
// locale's short date pattern.
QString invalidBirthDateMessage(const QLocale& locale = QLocale());

// The name label of a patient: name, a blank, surname.
QString patientLabel(const PatientData& patient);

// The record the dialog edits for an open study: its number, patient, the
// nine texts (each fitted to its field) and the recording date-time.
StudyData studyRecordOf(THolterStudy& study);

// Takes a confirmed record into the study: patient number, the nine texts,
// the recording date-time, the chosen patient's eleven properties when the
// patient is found; then saves the study. A new recording start moves the
// registered analyses' day and night periods and leaves the results stale.
void applyStudyRecord(THolterDatabase& database, THolterStudy& study, const StudyData& record);

} // namespace holter
