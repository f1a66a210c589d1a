#include "views/studyResults.h"

#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"

#include <cstdio>
#include <vector>

namespace holter {

namespace {

TResult* studyResult(const THolterStudy* study, const char* analysis, const char* result)
{
    if (!study)
        return nullptr;
    THolterAnalysis* a = study->getAnalysis(analysis);
    return a ? a->getResult(result) : nullptr;
}

template <class... Args>
QString printed(const std::string& format, Args... args)
{
    const int n = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (n <= 0)
        return {};
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
    return QString::fromUtf8(text.data(), n);
}

template <class... Args>
QString formatChecked(const char* msgid, Args... args)
{
    return printed(i18n::translateFormat(i18n::kDefaultDomain, msgid), args...);
}

} // namespace

TTrend* studyTrend(const THolterStudy* study, const char* analysis, const char* result)
{
    return dynamic_cast<TTrend*>(studyResult(study, analysis, result));
}

TTrend* studyChannelTrend(const THolterStudy* study, const char* analysis, const char* result, int channel)
{
    return dynamic_cast<TTrend*>(channelMember(studyResult(study, analysis, result), channel));
}

TValue* studyValue(const THolterStudy* study, const char* analysis, const char* result)
{
    return dynamic_cast<TValue*>(studyResult(study, analysis, result));
}

TValueArray* studyValueArray(const THolterStudy* study, const char* analysis, const char* result)
{
    return dynamic_cast<TValueArray*>(studyResult(study, analysis, result));
}

int studyChannelCount(const THolterStudy* study)
{
    if (!study || !study->signal)
        return 0;
    const int n = study->signal->channelCount;
    return n < 0 ? 0 : (n > TSignal::maxChannels ? TSignal::maxChannels : n);
}

std::string studyChannelName(const THolterStudy* study, int channel)
{
    if (channel < 0 || channel >= studyChannelCount(study))
        return {};
    const auto& c = study->signal->channels[static_cast<std::size_t>(channel)];
    return c ? std::string(c->getName()) : std::string();
}

double studyRecordingStart(const THolterStudy* study)
{
    return study ? recordingStartDateTime(study->recordingDateTime) : 0.0;
}

int studyBeatHours(const THolterStudy* study)
{
    return study ? study->getBeatHours() : 0;
}

QString viewTitle(const char* msgid, int n)
{
    return formatChecked(msgid, n);
}

namespace {

std::string pluralFormat(i18n::PluralId id, int n)
{
    return i18n::translatePlural(i18n::kDefaultDomain, id, n < 0 ? 0UL : static_cast<unsigned long>(n));
}

} // namespace

QString viewTitle(i18n::PluralId id, int n)
{
    return printed(pluralFormat(id, n), n);
}

QString viewTitle(i18n::PluralId id, const std::string& s, int n)
{
    return printed(pluralFormat(id, n), s.c_str(), n);
}

QString viewTitle(const char* msgid, const std::string& s)
{
    return formatChecked(msgid, s.c_str());
}

QString viewTitle(const char* msgid, int n, const std::string& s)
{
    return formatChecked(msgid, n, s.c_str());
}

} // namespace holter
