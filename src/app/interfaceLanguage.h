#pragma once
// The language of the user interface: the configured one, else the system's.
#include "app/typeLabels.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <string>

class QTranslator;

namespace holter {

// The code when it is two or three lower-case letters with an optional
// "_XX" region; "" otherwise, so nothing else ever reaches a catalog path.
std::string validLanguageCode(const std::string& code);

// English, Spanish, Italian and Portuguese by their codes; anything else "en".
std::string systemLanguageCode(QLocale::Language language);

// The configured code when it is valid and not empty, else the system's.
std::string chooseInterfaceLanguage(const std::string& configured, QLocale::Language system);

// Dates and numbers in the interface language: the system's own formats
// when it speaks that language (its country's), else the language's.
QLocale interfaceLocale(const std::string& language, const QLocale& system);

// Qt's own texts (the standard buttons, the pickers) in that language: the
// catalog file of the installed Qt translations, or "" when there is none
// (English needs none).
QString qtTranslationFile(const std::string& language, const QString& folder);

// The process's interface language, set once at start-up by the object its
// owner (the main window) keeps: for its life the catalogs' language, the
// five beat-type labels, the default locale and Qt's own texts follow the
// language; the previous ones come back after.
class TInterfaceLocale {
public:
    explicit TInterfaceLocale(const std::string& language);
    ~TInterfaceLocale();
    TInterfaceLocale(const TInterfaceLocale&) = delete;
    TInterfaceLocale& operator=(const TInterfaceLocale&) = delete;

    // Why the catalog's type labels were refused, "" when they were set:
    // the plain tokens stand in, and the owner tells the user.
    const std::string& typeLabelProblem() const { return typeLabelProblem_; }

private:
    std::string previousLanguage;
    TypeLabelSet previousLabels;
    QLocale previous;
    std::unique_ptr<QTranslator> translator;
    std::string typeLabelProblem_;
};

} // namespace holter
