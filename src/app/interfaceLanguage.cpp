#include "app/interfaceLanguage.h"

#include "platform/i18n.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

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

QLocale interfaceLocale(const std::string& language, const QLocale& system)
{
    const QLocale wanted(QString::fromStdString(language));
    if (wanted.language() == QLocale::C || wanted.language() == system.language())
        return system;
    return wanted;
}

QString qtTranslationFile(const std::string& language, const QString& folder)
{
    if (language.empty() || language == "en")
        return {};
    const QString code = QString::fromStdString(language);
    const QDir dir(folder);
    // Portuguese comes as Brazil's only.
    for (const QString& name : {QStringLiteral("qtbase_") + code, QStringLiteral("qtbase_") + code + QStringLiteral("_BR")})
        if (dir.exists(name + QStringLiteral(".qm")))
            return dir.filePath(name + QStringLiteral(".qm"));
    return {};
}

TInterfaceLocale::TInterfaceLocale(const std::string& language)
    : previousLanguage(i18n::language()), previousLabels(currentTypeLabels()), previous(QLocale())
{
    i18n::setLanguage(language);
    // The labels come from the catalogs just chosen.
    typeLabelProblem_ = applyTypeLabels();
    // The regional formats in force (the system's unless set) when they
    // speak the language.
    QLocale::setDefault(interfaceLocale(language, QLocale()));
    const QString file = qtTranslationFile(language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    auto t = std::make_unique<QTranslator>();
    if (!file.isEmpty() && t->load(file) && QCoreApplication::installTranslator(t.get()))
        translator = std::move(t);
}

TInterfaceLocale::~TInterfaceLocale()
{
    translator.reset(); // leaves the application's translators
    QLocale::setDefault(previous);
    restoreTypeLabels(previousLabels);
    i18n::setLanguage(previousLanguage);
}

} // namespace holter
