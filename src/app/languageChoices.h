#pragma once
// The languages the language dialog offers for one translation domain: the
// empty code first (the system's language), then every language with a
// catalog of the domain, named in the running interface language.
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace holter {

struct LanguageChoices {
    std::vector<std::string> codes; // codes[0] is ""
    std::vector<QString> names;     // names[0] is "(predeterminado del sistema)", translated

    // The item whose code equals `stored` without regard to case; 0 when
    // none does (or the code is not a valid one).
    int indexOf(const std::string& stored) const;
};

LanguageChoices languageChoices(const std::filesystem::path& localeDir, const char* domain);

} // namespace holter
