#include "app/appPaths.h"

#include "model/rawFileHolterDatabase.h"
#include "platform/fsutil.h"
#include "platform/settings.h"

namespace holter {

AppPaths AppPaths::defaults()
{
    AppPaths paths;
    paths.localeDir = fsutil::executableDir() / "locale";
    paths.databaseFolder = defaultDatabaseFolder();
    paths.settingsPath = defaultSettingsPath();
    return paths;
}

} // namespace holter
