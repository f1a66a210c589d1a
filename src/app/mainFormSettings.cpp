#include "app/mainFormSettings.h"

#include "platform/settings.h"

#include <string>

namespace holter {

namespace {

constexpr const char* kShowToolbar = "MainForm/ShowToolbar";
constexpr const char* kAutoUpdateResults = "MainForm/AutoUpdateResults";

bool readBool(const Settings& settings, const char* key, bool fallback)
{
    const std::string text = settings.value(key);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

} // namespace

MainFormSettings MainFormSettings::read(const Settings& settings)
{
    MainFormSettings out;
    out.showToolbar = readBool(settings, kShowToolbar, out.showToolbar);
    out.autoUpdateResults = readBool(settings, kAutoUpdateResults, out.autoUpdateResults);
    return out;
}

void MainFormSettings::write(Settings& settings) const
{
    settings.setValue(kShowToolbar, showToolbar ? "true" : "false");
    settings.setValue(kAutoUpdateResults, autoUpdateResults ? "true" : "false");
}

} // namespace holter
