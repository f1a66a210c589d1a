#pragma once
// The checks of the event editor's inputs, in the order the user is told
// of them, and the date-time texts the editor shows: the user's short date
// and long time formats.
#include <QLocale>
#include <QString>

namespace holter {

// The locale's short date with numbers only and no blanks, so that what
// the editor shows reads back.
QString eventDateFormat(const QLocale& locale = QLocale());
// That date, a blank and the long time (no zone) of the locale.
QString eventDateTimeFormat(const QLocale& locale = QLocale());
QString formatEventDateTime(double dateTime, const QLocale& locale = QLocale());

struct EventInput {
    QString startText;
    QString lengthText;
    double recordingStart = 0; // days since 1899-12-30
    int recordingLength = 0;   // s
};

struct EventCheck {
    enum Fault { None, BadStart, BeforeRecording, AfterRecording, BadLength };
    Fault fault = None;
    double eventStart = 0; // read (valid from BeforeRecording on)
    int eventLength = 0;   // read (valid when None)
    // BeforeRecording and AfterRecording: what the start field is reset to.
    double proposedStart = 0;
};

EventCheck checkEventInput(const EventInput& input, const QLocale& locale = QLocale());

} // namespace holter
