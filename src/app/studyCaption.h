#pragma once
// The caption of a study window: "Estudio: ", the patient's name, a blank,
// the surname, " - ", the study date in the user's short date format, " - "
// and the study's number after "N°".
#include <QLocale>
#include <QString>

class THolterStudy;

namespace holter {

// Throws ConversionError when the study's date is not a valid date.
QString studyWindowCaption(THolterStudy& study, const QLocale& locale = QLocale());

} // namespace holter
