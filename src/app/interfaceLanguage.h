#pragma once
// The language of the user interface: the configured one, else the system's.
#include <QLocale>

#include <string>

namespace holter {

// The code when it is two or three lower-case letters with an optional
// "_XX" region; "" otherwise, so nothing else ever reaches a catalog path.
std::string validLanguageCode(const std::string& code);

// English, Spanish, Italian and Portuguese by their codes; anything else "en".
std::string systemLanguageCode(QLocale::Language language);

// The configured code when it is valid and not empty, else the system's.
std::string chooseInterfaceLanguage(const std::string& configured, QLocale::Language system);

} // namespace holter
