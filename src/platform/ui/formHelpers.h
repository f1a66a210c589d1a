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
// A width the windows were drawn with, in pixels of an 8-point font (5 pixels
// a character on average), widened to as many characters of the widget's
// font, so that texts laid out in it stay whole; never narrower.
int fontScaled(const QWidget& widget, int pixels);

} // namespace holter
