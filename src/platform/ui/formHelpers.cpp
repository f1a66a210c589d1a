#include "platform/ui/formHelpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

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

int checkBoxWidth(const QWidget& widget, const QStringList& captions)
{
    QCheckBox probe;
    probe.setFont(widget.font());
    int width = 0;
    for (const QString& caption : captions) {
        probe.setText(caption);
        width = std::max(width, probe.sizeHint().width());
    }
    return width;
}

int wrappedWidth(const QLabel& label, int least, int height)
{
    int width = least;
    while (label.heightForWidth(width) > height && width < 4 * least)
        width += 4;
    return width;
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

void bringForward(QWidget& widget)
{
    for (QWidget* w = &widget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            return;
        }
}

} // namespace holter
