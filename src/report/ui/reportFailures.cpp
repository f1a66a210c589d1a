#include "report/ui/reportFailures.h"

#include "platform/i18n.h"

#include <cerrno>
#include <cstring>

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

} // namespace

QString systemReasonText(int code)
{
    switch (code) {
    case 0:
        return QString::fromStdString(i18n::tr("el sistema no informó la causa"));
    case EACCES:
    case EPERM:
        return QString::fromStdString(i18n::tr("permiso denegado"));
    case ENOSPC:
    case EDQUOT:
        return QString::fromStdString(i18n::tr("no queda espacio en el disco"));
    case EROFS:
        return QString::fromStdString(i18n::tr("el disco es de solo lectura"));
    case ENOENT:
    case ENOTDIR:
        return QString::fromStdString(i18n::tr("la carpeta no existe"));
    case EISDIR:
        return QString::fromStdString(i18n::tr("el nombre es el de una carpeta"));
    case ENAMETOOLONG:
        return QString::fromStdString(i18n::tr("el nombre del archivo es demasiado largo"));
    case EIO:
        return QString::fromStdString(i18n::tr("error de entrada/salida del disco"));
    default:
        // Rare reasons keep the system's own words.
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

QString saveFailureText(const QString& path, int code)
{
    return fill(format(i18n::textId("No se pudo guardar el informe en \"%s\": %s")), {path, systemReasonText(code)});
}

QString printFailureText(PrintStage stage, const QString& printer, int code)
{
    const char* msgid =
        stage == PrintStage::Start     ? i18n::textId("La impresora \"%s\" no pudo comenzar a imprimir el informe: %s")
        : stage == PrintStage::NewPage ? i18n::textId("La impresora \"%s\" no pudo comenzar una nueva hoja: %s")
                                       : i18n::textId("La impresora \"%s\" no pudo terminar de imprimir el informe: %s");
    return fill(format(msgid), {printer, systemReasonText(code)});
}

} // namespace holter
