#pragma once
// The dialogs place their controls at fixed pixel positions, as they were
// designed; these build the plain pieces every form repeats.
#include <QStringList>

class QFrame;
class QLabel;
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
// The width the widest of these captions needs on a check box (or a radio
// button, which is as wide) in the widget's font: a column of such boxes is
// made that wide rather than cutting a long translation.
int checkBoxWidth(const QWidget& widget, const QStringList& captions);
// The narrowest width, from `least` on, at which a word-wrapped label holds
// its whole text within `height`.
int wrappedWidth(const QLabel& label, int least, int height);
// Makes the MDI subwindow that holds `widget` the active one, so that a
// question about what it shows is asked with it in front (several study
// windows closing at once ask in turn). Nothing outside an MDI area.
void bringForward(QWidget& widget);

} // namespace holter
