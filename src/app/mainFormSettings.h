#pragma once
// The main window's two remembered settings (group "MainForm").
namespace holter {

class Settings;

struct MainFormSettings {
    bool showToolbar = true;
    bool autoUpdateResults = true;

    // Absent or unreadable values give the defaults.
    static MainFormSettings read(const Settings& settings);
    // FileError when the settings file cannot be written.
    void write(Settings& settings) const;
};

} // namespace holter
