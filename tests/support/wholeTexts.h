#pragma once
// Texts a window shows cut: a caption wider than its label, button, check
// box or group frame, a column heading or cell wider than its column, a
// caption that runs off its parent. Each finding names the widget's class,
// its object name and the text, so a test can list them all at once.
#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// Every widget below `root` that `root` would show is looked at; a widget
// whose geometry is not yet set (a dialog never shown nor laid out) should
// be laid out first (see layOut).
std::vector<std::string> cutTexts(const QWidget& root);

// Gives a dialog that was never shown the geometry it would show with:
// polished, sized to its hint unless sized already, its layouts run.
void layOut(QWidget& window);

} // namespace testsupport
