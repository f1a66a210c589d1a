#pragma once
// Translations through the C library's gettext. Message ids are the system's
// own Spanish texts; catalogs live in <localeDir>/<lang>/LC_MESSAGES.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace holter::i18n {

inline constexpr const char* kDefaultDomain = "default";
inline constexpr const char* kReportDomain = "HolterReport";
inline constexpr const char* kTypeLabelsDomain = "TypeLabels";
inline constexpr const char* kLanguageNamesDomain = "IsoToLanguageNames";

// Binds every domain to localeDir with UTF-8 output, keeps numbers in the
// "C" locale and makes sure a chosen language is honoured under C/POSIX.
void initialize(const std::filesystem::path& localeDir);

// Switches the language of every domain ("es", "en", "it", "pt", ...).
void setLanguage(const std::string& language);
// The language last set, "" before any.
std::string language();

// Translation of msgid in a domain; msgid itself when there is none.
std::string translate(const char* domain, const char* msgid);
inline std::string tr(const char* msgid) { return translate(kDefaultDomain, msgid); }

// Marks a message id of the default domain written where it is not yet
// translated (tables, arguments of local helpers), so the message extraction
// finds it; the text is translated where it is shown.
constexpr const char* textId(const char* msgid) { return msgid; }

// A text with a count in its singular and plural forms (Spanish ids), found
// by the message extraction; the catalog's plural rule picks the form.
struct PluralId {
    const char* one;
    const char* many;
};
constexpr PluralId pluralId(const char* one, const char* many) { return {one, many}; }

// The form of a format text for the count n by the catalog's plural rule
// ("Plural-Forms"); without a translation, `one` for 1 and `many` otherwise.
// A translation whose conversions differ from the id's gives the id's form.
std::string translatePlural(const char* domain, PluralId id, unsigned long n);

// A translated format text, used only when its conversions ("%i", "%s", ...)
// are those of the original; otherwise the original.
std::string translateFormat(const char* domain, const char* msgid);

// The format with each "%s" in turn replaced by the next value.
std::string fillIn(std::string format, const std::vector<std::string>& values);

// The languages with a catalog of the domain: the names of the folders
// <localeDir>/<lang>/LC_MESSAGES/<domain>.mo, sorted.
std::vector<std::string> availableLanguages(const std::filesystem::path& localeDir, const char* domain);

// The printf conversions of a format text, in order ("%i%s" for "a %i b %s").
std::string conversionsOf(const std::string& format);

// The translations of one language read straight from its compiled catalogs
// in the folder given to initialize(), beside the process's language: for
// texts with a language of their own (a report) made while the interface
// shows another, on any thread. Looks up as gettext does for that language
// alone ("pt_BR" falls back to "pt"); catalogs are UTF-8.
class Catalogs {
public:
    explicit Catalogs(std::string language);
    ~Catalogs();
    Catalogs(const Catalogs&) = delete;
    Catalogs& operator=(const Catalogs&) = delete;

    const std::string& language() const { return language_; }
    // Translation of msgid in a domain; msgid itself when there is none.
    std::string translate(const char* domain, const char* msgid) const;
    // As the free translateFormat, in this language.
    std::string translateFormat(const char* domain, const char* msgid) const;
    // As the free translatePlural, in this language: the form the catalog's
    // "Plural-Forms" rule picks for n.
    std::string translatePlural(const char* domain, PluralId id, unsigned long n) const;

private:
    struct Catalog {
        // Translations by id; a plural entry's forms are NUL-separated.
        std::map<std::string, std::string, std::less<>> texts;
        std::string pluralRule = "n != 1";
        unsigned long forms = 2;
    };
    // The domain's catalogs in lookup order, read on first use.
    const std::vector<Catalog>& catalogsOf(const std::string& domain) const;

    std::string language_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::vector<Catalog>, std::less<>> domains_;
};

} // namespace holter::i18n
