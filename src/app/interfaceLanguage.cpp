#include "app/interfaceLanguage.h"

#include <regex>

namespace holter {

std::string validLanguageCode(const std::string& code)
{
    static const std::regex pattern("[a-z]{2,3}(_[A-Z]{2})?");
    return std::regex_match(code, pattern) ? code : std::string();
}

std::string systemLanguageCode(QLocale::Language language)
{
    switch (language) {
    case QLocale::Spanish:
        return "es";
    case QLocale::Italian:
        return "it";
    case QLocale::Portuguese:
        return "pt";
    default:
        return "en";
    }
}

std::string chooseInterfaceLanguage(const std::string& configured, QLocale::Language system)
{
    const std::string code = validLanguageCode(configured);
    return code.empty() ? systemLanguageCode(system) : code;
}

} // namespace holter
