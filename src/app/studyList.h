#pragma once
// The list of stored studies as the open-study dialog and the study
// organizer show it: acquired and processed studies only, with the patient's
// surname and name, the study date in the user's short formats and the
// state; and its sorting by a clicked column.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>
#include <vector>

class THolterDatabase;

namespace holter {

struct StudyListRow {
    int id = 0;
    int status = 0;
    QString surname; // empty when the patient is not found
    QString name;
    QDateTime date;  // invalid when the stored text is not a date-time
    QString dateText;
    QString stateText;
    // The cell of column 0..4 as shown.
    QString cell(int column) const;
    // The study as a question names it: "N° 5 (Ana García, 14/12/2026 10:30)".
    QString label() const;
};

// The study's "yyyymmddhhnnss" text read as six numbers of 4, 2, 2, 2, 2
// and 2 digits; invalid when they do not form a date and time.
QDateTime parseStudyDateTime(const std::string& text);
// Its date alone (the time is read, not checked); invalid when not a date.
QDate parseStudyDate(const std::string& text);

// Rows in the database's order.
std::vector<StudyListRow> readStudyList(THolterDatabase& database, const QLocale& locale = QLocale());

// Texts compared with only a to z folded; other characters by their code.
int compareFoldedAZ(const QString& a, const QString& b);

// Where a row stands against another for a column, before the direction: a
// positive value puts `a` after `b`. Numbers highest first, texts A to Z,
// dates newest first (equal dates are equal).
int compareStudyRows(const StudyListRow& a, const StudyListRow& b, int column);

// The column sort state of a list: a click on the column last sorted by
// reverses the direction; a click on another keeps it.
struct StudyListSort {
    int column = 0;
    int direction = +1;
    void click(int clicked);
};

// Stable: equal rows keep their order. Rows whose date cannot be read go
// last when sorting by date, whatever the direction.
void sortStudyRows(std::vector<StudyListRow>& rows, const StudyListSort& sort);

} // namespace holter
