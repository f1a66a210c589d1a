#pragma once
// The pictures of the report view's tool bar, drawn here (24 x 24).
#include <QIcon>
#include <QString>

// The icon of an action by its name ("ActionFirst", "ActionZoomIn", ...);
// an empty icon for a name without a picture.
QIcon reportActionIcon(const QString& actionName);
