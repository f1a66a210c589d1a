#include "controls/scrollingControl.h"

#include "controls/controlInput.h"
#include "platform/ui/handlerGuard.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <string>

namespace holter {

TScrollingControl::TScrollingControl(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), scroll_(new QScrollBar(orientation, this))
{
    scroll_->setFocusPolicy(Qt::NoFocus);
    // A wheel over the bar steps or zooms as anywhere else on the control,
    // rather than moving the bar by its own lines or pages.
    scroll_->installEventFilter(this);
    connect(scroll_, &QScrollBar::valueChanged, this,
            [this](int position) { guardedHandler("scrollOnChange", [&] { scrollOnChange(position); }); });
}

void TScrollingControl::guardedHandler(const char* what, const std::function<void()>& f)
{
    // The class name of the control itself, as each control names its own
    // handlers in the log.
    const std::string where = std::string(metaObject()->className()) + "::" + what;
    guarded(HandlerGuard::logging(where.c_str()), f);
}

void TScrollingControl::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!wheelActive())
        return;
    const int steps = wheelSteps(wheelRemainder_, *event);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    guardedHandler("wheel", [&] {
        for (int k = 0; k < std::abs(steps); ++k)
            wheelStep(steps > 0, shift);
    });
}

bool TScrollingControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_ && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TScrollingControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    focusMoved(true);
    guardedHandler("focusIn", [&] { changed(); });
}

void TScrollingControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    focusMoved(false);
    guardedHandler("focusOut", [&] { changed(); });
}

} // namespace holter
