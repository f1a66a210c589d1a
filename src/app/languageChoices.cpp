#include "app/languageChoices.h"

#include "app/interfaceLanguage.h"
#include "platform/i18n.h"

namespace holter {

int LanguageChoices::indexOf(const std::string& stored) const
{
    const QString wanted = QString::fromStdString(stored);
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (QString::fromStdString(codes[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return 0;
}

LanguageChoices languageChoices(const std::filesystem::path& localeDir, const char* domain)
{
    LanguageChoices choices;
    choices.codes.emplace_back();
    choices.names.push_back(QString::fromStdString(i18n::tr("(predeterminado del sistema)")));
    for (const std::string& code : i18n::availableLanguages(localeDir, domain)) {
        // A folder name that is no language code never reaches the settings.
        if (validLanguageCode(code).empty())
            continue;
        choices.codes.push_back(code);
        choices.names.push_back(QString::fromStdString(i18n::translate(i18n::kLanguageNamesDomain, code.c_str())));
    }
    return choices;
}

} // namespace holter
