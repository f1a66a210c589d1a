/*
 * Two routes to a translation share this file. The process-wide route hands every lookup to the C
 * library's gettext: initialize() binds the domains and remembers the locale folder, and
 * setLanguage() changes LANGUAGE for the whole process. Catalogs reads the compiled .mo files
 * itself and evaluates their plural rules with PluralRule, so one language can be used on any
 * thread without touching the process's. Catalogs copies the folder when it is built, so
 * initialize() has to run first. Both routes drop a translated format whose printf conversions, as
 * conversionsOf() reports them, differ from the original's.
 */
#include "platform/i18n.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <mutex>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

extern "C" int _nl_msg_cat_cntr;

namespace holter::i18n {

namespace {

// Guards gLanguage and gLocaleDir. The free translate() never takes it, because gettext keeps its
// own state.
std::mutex gMutex;
std::string gLanguage;
std::filesystem::path gLocaleDir;

bool isPlainC(const char* name)
{
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

} // namespace

void initialize(const std::filesystem::path& localeDir)
{
    std::lock_guard lock(gMutex);
    // The empty name takes LC_MESSAGES from the environment, and the call returns the locale that
    // results.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    // gettext ignores LANGUAGE under the plain C locale.
    if (isPlainC(messages))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // Numbers keep a point as their decimal separator whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = localeDir.string();
    gLocaleDir = localeDir;
    // Every domain is bound to the same folder, so one language switch affects all four.
    for (const char* domain : {kDefaultDomain, kReportDomain, kTypeLabelsDomain, kLanguageNamesDomain}) {
        bindtextdomain(domain, dir.c_str());
        bind_textdomain_codeset(domain, "UTF-8");
    }
    // The domain used by gettext calls that name none.
    textdomain(kDefaultDomain);
}

void setLanguage(const std::string& lang)
{
    std::lock_guard lock(gMutex);
    gLanguage = lang;
    // The last argument, 1, overwrites any LANGUAGE already set. gettext reads LANGUAGE for its
    // list of languages.
    setenv("LANGUAGE", lang.c_str(), 1);
    // Tells libintl to drop the catalogs it has cached.
    ++_nl_msg_cat_cntr;
}

std::string language()
{
    std::lock_guard lock(gMutex);
    return gLanguage;
}

std::string translate(const char* domain, const char* msgid)
{
    // gettext maps the empty id to the catalog header, so the empty id is answered here and never
    // looked up.
    if (msgid == nullptr || *msgid == '\0')
        return std::string();
    return dgettext(domain, msgid);
}

std::vector<std::string> availableLanguages(const std::filesystem::path& localeDir, const char* domain)
{
    std::vector<std::string> out;
    std::error_code ec;
    // A missing or unreadable folder ends the loop at once, and the result is an empty list.
    std::filesystem::directory_iterator it(localeDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        const auto mo = it->path() / "LC_MESSAGES" / (std::string(domain) + ".mo");
        // Entries whose catalog cannot be checked are skipped; fileEc only keeps the call from
        // throwing.
        if (std::filesystem::is_regular_file(mo, fileEc))
            out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the '%' and the conversion letter of each conversion and drops flags, width, precision and
// length. For example, "%5.2f%% of %ld" gives "%f%d". "%%" is skipped, and a '%' with nothing
// after it adds nothing.
std::string conversionsOf(const std::string& format)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("0123456789.-+ #*lhLzjt", format[j]))
            ++j;
        if (j < format.size()) {
            out += '%';
            out += format[j];
        }
        i = j;
    }
    return out;
}

// The fallback is picked by n == 1, not by a catalog rule. dngettext itself returns id.one or
// id.many when it finds no translation.
std::string translatePlural(const char* domain, PluralId id, unsigned long n)
{
    const char* original = n == 1 ? id.one : id.many;
    const std::string translated = dngettext(domain, id.one, id.many, n);
    if (conversionsOf(translated) != conversionsOf(original))
        return original;
    return translated;
}

std::string translateFormat(const char* domain, const char* msgid)
{
    std::string translated = translate(domain, msgid);
    if (conversionsOf(translated) != conversionsOf(msgid))
        return msgid;
    return translated;
}

// Each search restarts after the inserted value, so a value that contains "%s" is not replaced
// again. Spare values are ignored and spare "%s" stay. fillIn("%s de %s", {"3", "5"}) gives "3 de
// 5".
std::string fillIn(std::string format, const std::vector<std::string>& values)
{
    size_t at = 0;
    for (const std::string& value : values) {
        at = format.find("%s", at);
        if (at == std::string::npos)
            break;
        format.replace(at, 2, value);
        at += value.size();
    }
    return format;
}

namespace {

// Reads four bytes, least significant first unless swap is set. Bytes 01 02 03 04 give 0x04030201,
// or 0x01020304 when swapped. Past the end of the text it gives 0.
std::uint32_t word(const std::string& bytes, std::size_t at, bool swap)
{
    if (at + 4 > bytes.size())
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(std::uint8_t(bytes[at + std::size_t(i)])) << (8 * (swap ? 3 - i : i));
    return v;
}

// The value of a plural rule ("n != 1", "(n > 1)", "n%10==1 && n%100!=11 ? 0
// : 1", ...) for n: C's operators on unsigned numbers; a malformed rule
// gives 0.
class PluralRule {
public:
    // Parses by recursive descent, one method per precedence level, from ternary down to unary.
    // For example, "n%10==1 && n%100!=11 ? 0 : 1" with n = 21 gives 1 && 1, so 0. With n = 11 it
    // gives 1 && 0, so 1.
    PluralRule(std::string_view text, unsigned long n) : s_(text), n_(n) {}
    unsigned long value()
    {
        const unsigned long v = ternary();
        skip();
        // A parse error or any text left over makes the result 0, the first form.
        return ok_ && at_ == s_.size() ? v : 0;
    }

private:
    void skip()
    {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_])))
            ++at_;
    }
    bool take(std::string_view op)
    {
        skip();
        // take() consumes only on a match, so the callers can try their operators one after
        // another.
        if (s_.substr(at_, op.size()) != op)
            return false;
        // "<" is not the start of "<=", "=" never stands alone.
        if (op.size() == 1 && at_ + 1 < s_.size() && s_[at_ + 1] == '=' && std::strchr("<>!", op[0]))
            return false;
        at_ += op.size();
        return true;
    }
    unsigned long ternary()
    {
        const unsigned long c = orExpr();
        if (!take("?"))
            return c;
        // Both branches are evaluated. The grammar has no side effects, so only the chosen value
        // matters.
        const unsigned long a = ternary();
        if (!take(":"))
            ok_ = false;
        const unsigned long b = ternary();
        return c ? a : b;
    }
    unsigned long orExpr()
    {
        unsigned long v = andExpr();
        while (take("||"))
            v = (andExpr() || v) ? 1 : 0;
        return v;
    }
    unsigned long andExpr()
    {
        unsigned long v = equality();
        while (take("&&"))
            v = (equality() && v) ? 1 : 0;
        return v;
    }
    unsigned long equality()
    {
        unsigned long v = relation();
        for (;;) {
            if (take("=="))
                v = v == relation();
            else if (take("!="))
                v = v != relation();
            else
                return v;
        }
    }
    unsigned long relation()
    {
        unsigned long v = sum();
        for (;;) {
            if (take("<="))
                v = v <= sum();
            else if (take(">="))
                v = v >= sum();
            else if (take("<"))
                v = v < sum();
            else if (take(">"))
                v = v > sum();
            else
                return v;
        }
    }
    unsigned long sum()
    {
        unsigned long v = product();
        for (;;) {
            if (take("+"))
                v += product();
            else if (take("-"))
                v -= product();
            else
                return v;
        }
    }
    unsigned long product()
    {
        unsigned long v = unary();
        for (;;) {
            if (take("*")) {
                v *= unary();
            } else if (take("/") || take("%")) {
                // The operator just consumed, read back from the text, tells "/" from "%".
                const bool divide = s_[at_ - 1] == '/';
                const unsigned long d = unary();
                // A zero divisor gives 0 instead of dividing.
                v = d == 0 ? 0 : divide ? v / d : v % d;
            } else {
                return v;
            }
        }
    }
    unsigned long unary()
    {
        if (take("!"))
            return unary() ? 0 : 1;
        skip();
        if (take("(")) {
            const unsigned long v = ternary();
            if (!take(")"))
                ok_ = false;
            return v;
        }
        // Only a lowercase 'n' is read as the count.
        if (at_ < s_.size() && s_[at_] == 'n') {
            ++at_;
            return n_;
        }
        if (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
            unsigned long v = 0;
            while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])))
                v = v * 10 + static_cast<unsigned long>(s_[at_++] - '0');
            return v;
        }
        ok_ = false;
        return 0;
    }

    std::string_view s_;
    unsigned long n_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// A compiled catalog (.mo); an unreadable or malformed file gives none.
// Texts keep their NUL-separated plural forms; the header's "Plural-Forms"
// gives the rule.
template <class Catalog>
Catalog readCatalog(const std::filesystem::path& path)
{
    Catalog out;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return out;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint32_t magic = word(bytes, 0, false);
    // Checks the catalog's magic number in both byte orders, and the order it matches decides
    // whether later words are swapped.
    if (magic != 0x950412deu && magic != 0xde120495u)
        return out;
    const bool swap = magic == 0xde120495u;
    // Header words: the entry count, then the offsets of the original and translation tables. Each
    // table entry is a length followed by an offset.
    const std::uint32_t count = word(bytes, 8, swap);
    const std::uint32_t originals = word(bytes, 12, swap);
    const std::uint32_t translations = word(bytes, 16, swap);
    auto text = [&](std::uint32_t table, std::uint32_t i, std::string& s) {
        const std::size_t at = std::size_t(table) + std::size_t(i) * 8;
        const std::uint32_t length = word(bytes, at, swap), offset = word(bytes, at + 4, swap);
        // An entry or a text that would run past the file is skipped instead of ending the read.
        if (at + 8 > bytes.size() || std::size_t(offset) + length > bytes.size())
            return false;
        s.assign(bytes, offset, length);
        return true;
    };
    std::string id, translation;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!text(originals, i, id) || !text(translations, i, translation))
            continue;
        // The id up to its NUL (a plural id's second form follows it).
        id.resize(std::strlen(id.c_str()));
        // When an id is repeated, emplace keeps the first translation.
        if (!id.empty()) {
            out.texts.emplace(id, translation);
            continue;
        }
        // The empty id is the header entry. Only its Plural-Forms line is used; without one, the
        // defaults "n != 1" and 2 forms stay.
        const std::size_t rule = translation.find("Plural-Forms:");
        if (rule == std::string::npos)
            continue;
        // Without a newline, the count wraps to a huge value and substr takes the rest of the
        // header.
        const std::string line = translation.substr(rule, translation.find('\n', rule) - rule);
        // "plural=" is searched only after the first ';', so a line with no ';' gives no rule.
        // "nplurals=3; plural=..." sets forms to 3.
        const std::size_t forms = line.find("nplurals="), plural = line.find("plural=", line.find(';'));
        if (forms != std::string::npos)
            out.forms = std::strtoul(line.c_str() + forms + 9, nullptr, 10);
        if (plural != std::string::npos) {
            const std::size_t end = line.find(';', plural);
            // The rule runs up to the next ';' or to the end of the line.
            out.pluralRule = line.substr(plural + 7, end == std::string::npos ? std::string::npos : end - plural - 7);
        }
    }
    return out;
}

// "pt_BR.UTF-8@euro", then without the modifier, the code set and the
// territory, each once; a list "a:b" gives those of a, then of b.
std::vector<std::string> lookupLanguages(const std::string& languages)
{
    // Example: "pt_BR.UTF-8@euro:es" gives pt_BR.UTF-8@euro, pt_BR.UTF-8, pt_BR, pt, es. The empty
    // text gives an empty list.
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    };
    std::size_t from = 0;
    // The "<=" lets the segment after the last colon, and a lone segment, go through the loop.
    while (from <= languages.size()) {
        const std::size_t colon = std::min(languages.find(':', from), languages.size());
        std::string name = languages.substr(from, colon - from);
        from = colon + 1;
        // C and POSIX, with everything cut from them, are skipped, as gettext does not translate
        // in them.
        if (name == "C" || name == "POSIX")
            continue;
        add(name);
        for (char cut : {'@', '.', '_'})
            if (const std::size_t at = name.find(cut); at != std::string::npos) {
                name.resize(at);
                add(name);
            }
    }
    return out;
}

} // namespace

Catalogs::Catalogs(std::string language) : language_(std::move(language))
{
    std::lock_guard lock(gMutex);
    // The folder is taken from initialize() once. If Catalogs is built before it, the folder is
    // empty, no catalogs load and every text comes back untranslated.
    folder_ = gLocaleDir;
}

Catalogs::~Catalogs() = default;

const std::vector<Catalogs::Catalog>& Catalogs::catalogsOf(const std::string& domain) const
{
    std::lock_guard lock(mutex_);
    // std::map keeps references stable across later inserts, so the reference returned here stays
    // valid after the lock is released.
    if (const auto it = domains_.find(domain); it != domains_.end())
        return it->second;
    std::vector<Catalog> list;
    if (!folder_.empty())
        for (const std::string& name : lookupLanguages(language_))
            list.push_back(readCatalog<Catalog>(folder_ / name / "LC_MESSAGES" / (domain + ".mo")));
    return domains_.emplace(domain, std::move(list)).first->second;
}

std::string Catalogs::translate(const char* domain, const char* msgid) const
{
    if (msgid == nullptr || *msgid == '\0')
        return std::string();
    // The first catalog in lookup order that has the id wins. A more specific language therefore
    // comes before its fallback.
    for (const Catalog& catalog : catalogsOf(domain))
        if (const auto it = catalog.texts.find(std::string_view(msgid)); it != catalog.texts.end())
            return it->second.c_str(); // a plural entry's first form
    return msgid;
}

std::string Catalogs::translatePlural(const char* domain, PluralId id, unsigned long n) const
{
    const char* original = n == 1 ? id.one : id.many;
    std::string translated = original;
    for (const Catalog& catalog : catalogsOf(domain)) {
        const auto it = catalog.texts.find(std::string_view(id.one));
        if (it == catalog.texts.end())
            continue;
        // The rule picks the form index. An index at or past the catalog's forms count falls back
        // to form 0.
        unsigned long form = PluralRule(catalog.pluralRule, n).value();
        if (form >= catalog.forms)
            form = 0;
        std::size_t at = 0;
        // Steps past one NUL for each form. For example, "1 file\0%i files" with form 1 starts
        // just after the NUL.
        for (unsigned long k = 0; k < form && at != std::string::npos; ++k) {
            at = it->second.find('\0', at);
            at = at == std::string::npos ? at : at + 1;
        }
        // When there are fewer forms than the index, the first form is used. c_str() stops the
        // text at the next NUL.
        translated = at == std::string::npos ? it->second.c_str() : it->second.c_str() + at;
        break;
    }
    // The id's form replaces a translation whose conversions differ, so a mismatched catalog
    // cannot put the wrong printf conversions into a format.
    if (conversionsOf(translated) != conversionsOf(original))
        return original;
    return translated;
}

std::string Catalogs::translateFormat(const char* domain, const char* msgid) const
{
    // Uses this object's own language, not the process-wide one.
    std::string translated = translate(domain, msgid);
    if (conversionsOf(translated) != conversionsOf(msgid))
        return msgid;
    return translated;
}

} // namespace holter::i18n
