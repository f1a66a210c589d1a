#include "platform/i18n.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <mutex>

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

std::string translateFormat(const char* domain, const char* msgid)
{
    std::string translated = translate(domain, msgid);
    if (conversionsOf(translated) != conversionsOf(msgid))
        return msgid;
    return translated;
}

} // namespace holter::i18n
