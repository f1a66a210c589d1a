#include "app/settingsInputs.h"

#include "analysis/analysisRegistration.h"
#include "platform/numtext.h"

#include <QRegularExpression>

#include <cmath>

namespace holter {

std::optional<std::string> positiveNumberText(const std::string& typed)
{
    const QString trimmed = QString::fromStdString(typed).trimmed();
    static const QRegularExpression number(QStringLiteral("^[+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    std::string text = trimmed.toStdString();
    for (char& c : text)
        if (c == ',')
            c = '.';
    const double value = numtext::leadingDouble(text);
    if (!(value > 0.0) || !std::isfinite(value))
        return std::nullopt;
    return text;
}

std::optional<QTime> readTimeOfDay(const QString& typed)
{
    static const QRegularExpression time(QStringLiteral("^\\s*([0-9]{1,2})\\s*:([0-9]{2})\\s*$"));
    const QRegularExpressionMatch m = time.match(typed);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<std::string> storedTimeOfDay(const QString& typed)
{
    const std::optional<QTime> t = readTimeOfDay(typed);
    if (!t)
        return std::nullopt;
    std::string stored = t->toString(QStringLiteral("HH:mm")).toStdString();
    if (!isAnalysisTimeOfDay(stored))
        return std::nullopt;
    return stored;
}

bool isValidLeadName(const QString& typed)
{
    if (typed.contains(QLatin1Char(';')))
        return false;
    for (QChar c : typed)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return true;
    return false;
}

QString archiveFileName(const QString& prefix, const QString& name, const QString& surname)
{
    QString fileName = prefix + QStringLiteral(" - ") + name + QLatin1Char(' ') + surname;
    for (QChar& c : fileName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // A name made of dots alone would climb out of the folder.
    if (fileName.startsWith(QLatin1Char('.')))
        fileName[0] = QLatin1Char('_');
    return fileName + QStringLiteral(".zip");
}

} // namespace holter
