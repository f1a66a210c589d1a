#include "platform/settings.h"

#include "platform/errors.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace holter {

std::filesystem::path defaultSettingsPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(base.toStdString()) / "Dalmor" / "Mirovanta Holter 3.ini";
}

Settings::Settings(const std::filesystem::path& iniPath)
    : path_(iniPath)
    , settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath.string()), QSettings::IniFormat))
{
}

Settings::~Settings() = default;

std::string Settings::value(const std::string& key) const
{
    const QVariant v = settings_->value(QString::fromStdString(key));
    // A hand-edited value with unquoted commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).toStdString();
    return v.toString().toStdString();
}

bool Settings::contains(const std::string& key) const
{
    return settings_->contains(QString::fromStdString(key));
}

void Settings::setValue(const std::string& key, const std::string& value)
{
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    sync();
}

void Settings::remove(const std::string& key)
{
    settings_->remove(QString::fromStdString(key));
    sync();
}

void Settings::sync()
{
    // QSettings keeps its first error for good: after a failed write a fresh
    // object (made before the old one goes, so the unwritten values stay
    // pending in the file cache they share) lets this write report its own
    // result.
    if (settings_->status() != QSettings::NoError)
        settings_ = std::make_unique<QSettings>(QString::fromStdString(path_.string()), QSettings::IniFormat);
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw FileError("error writing file", path_.string(), 0);
}

} // namespace holter
