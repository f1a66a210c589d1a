#include "app/studyCaption.h"

#include "app/studyList.h"
#include "model/holterStudy.h"
#include "platform/dateText.h"
#include "platform/errors.h"
#include "platform/i18n.h"

namespace holter {

QString studyWindowCaption(THolterStudy& study, const QLocale& locale)
{
    const QDate date = parseStudyDate(study.studyDateTime);
    if (!date.isValid())
        throw ConversionError("'" + study.studyDateTime + "' is not a valid date");
    return QString::fromStdString(i18n::tr("Estudio: ")) + QString::fromStdString(study.properties["patient/name"])
           + QLatin1Char(' ') + QString::fromStdString(study.properties["patient/surname"]) + QStringLiteral(" - ")
           + shortDateText(date, locale) + QStringLiteral(" - ")
           // Two studies of one patient on one day differ by their number.
           + QString::fromStdString(i18n::tr("N°")) + QLatin1Char(' ') + QString::number(study.id);
}

} // namespace holter
