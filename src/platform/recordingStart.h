#pragma once
// The "yyyymmddhhnnss" date-time texts of studies, index files and headers.
// One reader for them all, so the displays' wall-clock origin and the
// analyses' time of day cannot disagree on the same text.
#include <string>

namespace holter {

// The six fields as "%4d%2d%2d%2d%2d%2d" reads them: a field that does not
// read leaves it and every later one at 0. whole tells that the text is
// exactly 14 digits.
struct DateTimeText {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool whole = false;
};
DateTimeText readDateTimeText(const std::string& text);

// The recording start as the ECG strip takes it (days since 1899-12-30). A
// text that is not 14 digits of a valid date and time (the zero date of a
// new study) gives 0: the strip then shows no date, and the dialogs still
// open.
double recordingStartDateTime(const std::string& text);

} // namespace holter
