#pragma once
// What the three scrolling controls (the ECG strip, the compressed display
// and the cell grids) share: a scroll bar that never takes the focus, a
// wheel over that bar handled as over the control, whole wheel steps with
// Shift for the control's zoom, and a redraw when the focus comes or goes
// (the selection box shows the focus frame).
#include <QWidget>

#include <functional>

class QScrollBar;

namespace holter {

class TScrollingControl : public QWidget {
    Q_OBJECT
public:
    QScrollBar* scrollBar() const { return scroll_; }

protected:
    TScrollingControl(Qt::Orientation orientation, QWidget* parent);

    // Redraws the control after a change.
    virtual void changed() = 0;
    // The bar moved to position (by the user or by a setter).
    virtual void scrollOnChange(int position) = 0;
    // One whole wheel step: forward is away from the user.
    virtual void wheelStep(bool forward, bool shift) = 0;
    // Whether the wheel does anything now; turns while it does not are lost.
    virtual bool wheelActive() const { return true; }
    // Called as the focus comes (true) or goes, before the redraw.
    virtual void focusMoved(bool) {}

    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    QScrollBar* scroll_;

private:
    // Runs a handler under the controls' logging guard, named
    // "<control class>::<what>".
    void guardedHandler(const char* what, const std::function<void()>& f);
    int wheelRemainder_ = 0;
};

} // namespace holter
