#pragma once
// The pictures of the main window's actions, drawn here (32 x 32, scaled
// down for the menus).
#include "views/viewLayout.h"

#include <QIcon>
#include <QString>

// The icon of an action by its name ("FileNew", ...); an empty icon for a
// name without a picture.
QIcon actionIcon(const QString& actionName);
// The icon of a view's toggle; an empty icon for a view without a picture,
// which stops the start.
QIcon viewIcon(holter::View view);
