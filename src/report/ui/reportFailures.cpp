#include "report/ui/reportFailures.h"

#include "platform/errorText.h"
#include "platform/i18n.h"

#include <cerrno>

namespace holter {

namespace {

QString format(const char* msgid)
{
    return QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, msgid));
}

// Fills the %s of a translated text in order; the values are not scanned.
QString fill(QString text, std::initializer_list<QString> values)
{
    qsizetype from = 0;
    for (const QString& v : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}

// A report goes into a folder: a missing one is said as such.
QString reasonText(int code)
{
    if (code == ENOENT || code == ENOTDIR)
        return QString::fromStdString(i18n::tr("la carpeta no existe"));
    return QString::fromStdString(systemReasonText(code));
}

} // namespace

QString saveFailureText(const QString& path, int code)
{
    return fill(format(i18n::textId("No se pudo guardar el informe en \"%s\": %s")), {path, reasonText(code)});
}

QString printFailureText(PrintStage stage, const QString& printer, int code)
{
    const char* msgid =
        stage == PrintStage::Start     ? i18n::textId("La impresora \"%s\" no pudo comenzar a imprimir el informe: %s")
        : stage == PrintStage::NewPage ? i18n::textId("La impresora \"%s\" no pudo comenzar una nueva hoja: %s")
                                       : i18n::textId("La impresora \"%s\" no pudo terminar de imprimir el informe: %s");
    return fill(format(msgid), {printer, reasonText(code)});
}

} // namespace holter
