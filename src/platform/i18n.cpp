#include "platform/i18n.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <mutex>
#include <algorithm>
#include <system_error>

extern "C" int _nl_msg_cat_cntr;

namespace holter::i18n {

namespace {

std::mutex gMutex;
std::string gLanguage;

bool isPlainC(const char* name)
{
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

} // namespace

void initialize(const std::filesystem::path& localeDir)
{
    std::lock_guard lock(gMutex);
    const char* messages = std::setlocale(LC_MESSAGES, "");
    // gettext ignores LANGUAGE under the plain C locale.
    if (isPlainC(messages))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = localeDir.string();
    for (const char* domain : {kDefaultDomain, kReportDomain, kTypeLabelsDomain, kLanguageNamesDomain}) {
        bindtextdomain(domain, dir.c_str());
        bind_textdomain_codeset(domain, "UTF-8");
    }
    textdomain(kDefaultDomain);
}

void setLanguage(const std::string& lang)
{
    std::lock_guard lock(gMutex);
    gLanguage = lang;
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
    if (msgid == nullptr || *msgid == '\0')
        return std::string();
    return dgettext(domain, msgid);
}

std::vector<std::string> availableLanguages(const std::filesystem::path& localeDir, const char* domain)
{
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::directory_iterator it(localeDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        const auto mo = it->path() / "LC_MESSAGES" / (std::string(domain) + ".mo");
        if (std::filesystem::is_regular_file(mo, fileEc))
            out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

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

} // namespace holter::i18n
