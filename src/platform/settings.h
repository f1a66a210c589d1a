#pragma once
// Per-user settings in an INI file (QSettings). Keys are slash-separated and
// case-sensitive; every write reaches the file at once.
#include <filesystem>
#include <memory>
#include <string>

class QSettings;

namespace holter {

// ~/.config/Dalmor/Mirovanta Holter 3.ini (XDG config home).
std::filesystem::path defaultSettingsPath();

class Settings {
public:
    explicit Settings(const std::filesystem::path& iniPath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The stored text, "" when absent.
    std::string value(const std::string& key) const;
    bool contains(const std::string& key) const;
    // Stores the text and writes the file; FileError when it cannot be written.
    void setValue(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    void sync();

    std::filesystem::path path_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace holter
