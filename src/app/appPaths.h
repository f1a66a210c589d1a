#pragma once
// Where the workstation keeps its files. The program takes the defaults;
// tests hand in temporary folders.
#include <filesystem>

namespace holter {

struct AppPaths {
    std::filesystem::path localeDir;      // <lang>/LC_MESSAGES/<domain>.mo
    std::filesystem::path databaseFolder; // "HOLTER.DB"
    std::filesystem::path settingsPath;   // the INI file of the settings

    // The catalogs beside the executable, the database folder beside it when
    // writable (else under the user's data folder), the user's settings file.
    static AppPaths defaults();
};

} // namespace holter
