#include "support/shots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

QString shotsFolder()
{
    const char* dir = std::getenv("HOLTER_SHOTS");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

void saveShot(const QImage& image, const QString& name)
{
    const QString folder = shotsFolder();
    if (folder.isEmpty())
        return;
    // A shot asked for and not written is a failure, not a silent gap.
    if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        throw std::runtime_error("cannot save the screenshot " + name.toStdString() + " into " + folder.toStdString());
}

void saveShot(QWidget& window, const QString& name)
{
    if (!shotsFolder().isEmpty())
        saveShot(window.grab().toImage(), name);
}

} // namespace testsupport
