#pragma once
// What the result views read from a study: its results by analysis and
// name, channel names, the recording start, and titles made from checked
// translated formats. A missing analysis or result gives null, never a throw.
#include "platform/i18n.h"

#include <QString>

#include <string>

class THolterStudy;
class TTrend;
class TValue;
class TValueArray;

namespace holter {

TTrend* studyTrend(const THolterStudy* study, const char* analysis, const char* result);
// Member `channel` (0 to 3) of a per-channel trend result.
TTrend* studyChannelTrend(const THolterStudy* study, const char* analysis, const char* result, int channel);
TValue* studyValue(const THolterStudy* study, const char* analysis, const char* result);
TValueArray* studyValueArray(const THolterStudy* study, const char* analysis, const char* result);

// Channels of the study's signal (0 without one, at most 4).
int studyChannelCount(const THolterStudy* study);
// The channel's own name, untranslated; "" when it does not exist.
std::string studyChannelName(const THolterStudy* study, int channel);
// The recording start as a date-time (days since 1899-12-30); 0 when the
// study's text is not a date.
double studyRecordingStart(const THolterStudy* study);
int studyBeatHours(const THolterStudy* study);

// Formats of the default domain, filled in through the checked translation,
// so a catalog text never changes what printf reads.
QString viewTitle(const char* msgid, int n);
// A title with a count, in the form its number takes ("1 hora", "2 horas").
QString viewTitle(i18n::PluralId id, int n);
// The same with a text before the count ("... %s  (%i latidos)").
QString viewTitle(i18n::PluralId id, const std::string& s, int n);
QString viewTitle(const char* msgid, const std::string& s);
QString viewTitle(const char* msgid, int n, const std::string& s);

} // namespace holter
