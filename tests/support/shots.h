#pragma once
// Screenshots of the window and gallery tests, for a look at what a user
// sees: when HOLTER_SHOTS names a folder, each shot is saved there as
// <name>.png, the name being the window's; otherwise nothing is written.
#include <QImage>
#include <QString>

class QWidget;

namespace testsupport {

// The folder named by HOLTER_SHOTS, empty when unset.
QString shotsFolder();
void saveShot(const QImage& image, const QString& name);
// The widget as shown, grabbed with its children.
void saveShot(QWidget& window, const QString& name);

} // namespace testsupport
