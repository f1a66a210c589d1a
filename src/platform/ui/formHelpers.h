#pragma once
// The dialogs place their controls at fixed pixel positions, as they were
// designed; these build the plain pieces every form repeats.
class QFrame;
class QLabel;
class QString;
class QWidget;

namespace holter {

QLabel* addLabel(QWidget* parent, const QString& caption, int x, int y, int w, int h);
// A framed group of controls.
QFrame* panel(QWidget* parent, int x, int y, int w, int h);
// A sunken horizontal rule.
QFrame* bevel(QWidget* parent, int x, int y, int w);

} // namespace holter
