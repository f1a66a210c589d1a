#include "app/aboutText.h"

#include "app/appVersion.h"
#include "platform/i18n.h"

namespace holter {

QString aboutVersionText()
{
    // translateFormat keeps the two %s of the original, so the catalog's
    // text is safe to format.
    const std::string format = i18n::translateFormat(i18n::kDefaultDomain, "versión %s (%s)");
    return QString::asprintf(format.c_str(), kProgramVersion, kFileVersion);
}

QUrl supportMailUrl()
{
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail));
}

QUrl webSiteUrl()
{
    return QUrl(QString::fromLatin1(kWebSite));
}

} // namespace holter
