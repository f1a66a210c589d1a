#pragma once
// Operates the real modal dialogs a workflow opens with exec(): each step
// acts on one showing of a modal widget, in order. A dialog shown again (the
// workstation reuses its dialogs) counts as a new showing once it has been
// down in between: seen down by a poll, or finished (a poll can miss a
// short gap between two showings when the machine is busy).
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class ModalDriver {
public:
    using Step = std::function<void(QWidget& modal)>;

    ModalDriver()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    ~ModalDriver()
    {
        timer.stop();
        QObject::disconnect(finished);
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    ModalDriver& then(Step step)
    {
        steps.push_back(std::move(step));
        return *this;
    }
    // Steps not run yet.
    std::size_t pending() const { return steps.size(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != last)
            lastWentDown = true;
        if (!modal || steps.empty() || (modal == last && !lastWentDown))
            return;
        last = modal;
        lastWentDown = false;
        QObject::disconnect(finished);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            finished = QObject::connect(dialog, &QDialog::finished, &timer, [this] { lastWentDown = true; });
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*modal);
    }

    QTimer timer;
    std::deque<Step> steps;
    QPointer<QWidget> last;
    bool lastWentDown = true;
    QMetaObject::Connection finished;
};
