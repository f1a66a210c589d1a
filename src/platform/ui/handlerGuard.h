#pragma once
// No exception may leave a Qt slot or event handler: each runs under this
// guard, which says where an error that reaches it goes. Dialogs show it to
// the user; controls log it and draw on (a failed read leaves the image as
// far as it was drawn, and a message box from a paint would repeat).
#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace holter {

class HandlerGuard {
public:
    // A plain message over parent with the error's text, or `unknown` for
    // an error that carries none.
    static HandlerGuard showing(QWidget* parent, QString unknown);
    // A warning on the log: "where: text".
    static HandlerGuard logging(const char* where);

    // Reports the error; never throws itself.
    void report(const std::exception_ptr& error) const noexcept;

private:
    HandlerGuard() = default;

    QWidget* parent = nullptr;
    QString unknown;
    const char* where = nullptr;
};

// Runs a handler under the guard.
template <class F>
void guarded(const HandlerGuard& guard, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        guard.report(std::current_exception());
    }
}

// Runs a handler that answers (QWidget::event); `fallback` after an error.
template <class F, class R>
R guarded(const HandlerGuard& guard, F&& handler, R fallback) noexcept
{
    try {
        return std::forward<F>(handler)();
    } catch (...) {
        guard.report(std::current_exception());
        return fallback;
    }
}

} // namespace holter
