// The configuration store: settings by slash-separated key, each answered with
// its built-in default when nothing (or an empty text) is stored.
#include "model/beatClassification.h"
#include "model/rawFileHolterDatabase.h"

#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/settings.h"

namespace {

constexpr const char* kConfigGroup = "DB/Config/";

struct FixedDefault {
    const char* key;
    const char* value;
};

// After the gain, the flag, the filters and the three leads, in lookup order.
constexpr FixedDefault kFixedDefaults[] = {
    {"analysis/ST/depressionLimit", "1.0"},
    {"analysis/ST/elevationLimit", "1.0"},
    {"analysis/arrhythmia/pauseInterval", "2.0"},
    {"analysis/arrhythmia/tachycardiaBPMLimit", "120"},
    {"analysis/arrhythmia/bradycardiaBPMLimit", "60"},
    {"analysis/HRV/awakeStartTime", "12:00"},
    {"analysis/HRV/awakeEndTime", "18:00"},
    {"analysis/HRV/asleepStartTime", "00:00"},
    {"analysis/HRV/asleepEndTime", "06:00"},
};

} // namespace

std::string TRawFileHolterDatabase::getDefaultConfig(const std::string& key)
{
    if (key == "adquisition/ECGGain")
        return holter::numtext::formatFixed(4.0, 2);
    if (key == "adquisition/userDefinedECGGain")
        return "0";
    if (key == "filter/baseline")
        return "yes";
    if (key == "filter/noise")
        return "notch50hz";
    // Translated at each call, so they follow the interface language.
    if (key == "adquisition/lead1")
        return holter::i18n::tr("Canal 1");
    if (key == "adquisition/lead2")
        return holter::i18n::tr("Canal 2");
    if (key == "adquisition/lead3")
        return holter::i18n::tr("Canal 3");
    for (const FixedDefault& d : kFixedDefaults)
        if (key == d.key)
            return d.value;
    // Beat colours (0x00BBGGRR) of the five basic labels as they are set now.
    static constexpr std::string_view kColourPrefix = "colorCode/";
    if (key.starts_with(kColourPrefix)) {
        static constexpr const char* kColours[] = {"0", "255", "127", "16711680", "49087"};
        const std::string label = key.substr(kColourPrefix.size());
        for (int code = 0; code < TBeatClassification::typeCount; ++code)
            if (label == TBeatClassification::getBasicTypeLabel(code))
                return kColours[code];
    }
    return std::string();
}

std::string TRawFileHolterDatabase::getConfig(const std::string& key)
{
    std::string value = config->value(kConfigGroup + key);
    if (value.empty())
        value = getDefaultConfig(key);
    return value;
}

void TRawFileHolterDatabase::setConfig(const std::string& key, const std::string& value)
{
    config->setValue(kConfigGroup + key, value);
}
