#include "platform/ui/formHelpers.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

namespace holter {

QLabel* addLabel(QWidget* parent, const QString& caption, int x, int y, int w, int h)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

int fontScaled(const QWidget& widget, int pixels)
{
    return std::max(pixels, pixels * widget.fontMetrics().averageCharWidth() / 5);
}

QFrame* panel(QWidget* parent, int x, int y, int w, int h)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(x, y, w, h);
    return f;
}

QFrame* bevel(QWidget* parent, int x, int y, int w)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(x, y, w, 2);
    return f;
}

} // namespace holter
