#include "app/newStudyRecord.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "recorders/recorderKind.h"

#include <cstdio>

namespace holter {

QDateTime proposedRecordingStart(const std::string& cardDate, QDate today)
{
    int f[6] = {};
    // %d takes no locale's symbols, so this reads the same under any locale.
    if (std::sscanf(cardDate.c_str(), "%4d%2d%2d%2d%2d%2d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) == 6) {
        const QDate date(f[0], f[1], f[2]);
        const QTime time(f[3], f[4], f[5]);
        // An invalid time would be taken as midnight.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime(today.addDays(-1), QTime(0, 0));
}

std::string batteryWarning(double markSeconds, bool exhausted)
{
    const char* format = nullptr;
    if (exhausted)
        format = i18n::textId(
            "ADVERTENCIA: la grabación se detuvo a las %i:%2.2i horas\npor haberse agotado la batería.");
    else if (markSeconds > 0)
        format = i18n::textId(
            "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las %i:%2.2i horas de grabación).");
    else
        return {};
    const long long minutes = static_cast<long long>(markSeconds / 60);
    const std::string translated = i18n::translateFormat(i18n::kDefaultDomain, format);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, translated.c_str(), static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return buffer;
}

std::unique_ptr<TSource> createRecordingSource(const std::string& key, const RecorderDeviceSettings& devices)
{
    return makeRecorderKind(key)->openSource(devices);
}

void fillSignalFields(StudyData& record, TSource& source, THolterDatabase& database)
{
    record.ECGSampleFormat = "signed char";
    record.ECGChannels = numtext::formatInt(source.getChannelCount());
    record.ECGSamplingRate = numtext::formatInt(source.getSamplingRate());
    record.ECGResolution = numtext::formatInt(source.getBitsPerSample());
    double minimum = source.getMinValue();
    double maximum = source.getMaxValue();
    if (numtext::leadingInt(database.getConfig("adquisition/userDefinedECGGain")) != 0) {
        maximum = numtext::leadingDouble(database.getConfig("adquisition/ECGGain"));
        minimum = -maximum;
    }
    record.ECGGainMin = numtext::formatFixed(minimum, 2);
    record.ECGGainMax = numtext::formatFixed(maximum, 2);

    static const char* const keys[3] = {"adquisition/lead1", "adquisition/lead2", "adquisition/lead3"};
    static const char* const fallbacks[3] = {i18n::textId("Canal 1"), i18n::textId("Canal 2"),
                                             i18n::textId("Canal 3")};
    std::string names;
    for (int i = 0; i < 3; ++i) {
        std::string lead = database.getConfig(keys[i]);
        if (lead.empty())
            lead = i18n::tr(fallbacks[i]);
        names += channelNamePair(i, lead);
    }
    // Three pairs with nothing after the last name.
    names.pop_back();
    record.ECGChannelNames = names;
}

const std::array<const char*, 14> kDeviceProperties = {
    "device_type", "version", "sampling_rate", "channel_count", "bits_per_sample", "resolution", "rf",
    "gain", "date", "serial_number", "model", "battery_factor", "battery_load", "recording_length",
};

void copyDeviceProperties(TSource& source, THolterStudy& study)
{
    for (const char* key : kDeviceProperties)
        study.deviceProperties[key] = source.getProperty(key);
}

} // namespace holter
