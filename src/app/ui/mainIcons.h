#pragma once
// The pictures of the main window's actions, drawn here (32 x 32, scaled
// down for the menus).
#include <QIcon>
#include <QString>

// The icon of an action by its name ("ShowECG", "FileNew", ...); an empty
// icon for a name without a picture (the main window does not start when a
// view's toggle has none).
QIcon actionIcon(const QString& actionName);
