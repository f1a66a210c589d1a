#pragma once
// Saves a window's picture as <name>.png into the folder HOLTER_SHOTS names;
// nothing when it is not set.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

inline void saveShot(QWidget& window, const char* name)
{
    const char* folder = std::getenv("HOLTER_SHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"));
}
