#pragma once
// Operates the real modal windows a workflow opens (exec() or a modal show):
// each step acts on one showing, in order. A showing is the window's show
// event, caught as it is sent, so none is missed however busy the machine,
// and a dialog shown again is a new showing; so is a modal window coming to
// the front again when the one above it closes. The step runs from the event
// loop that follows (the dialog's own exec() loop), never inside show().
// Drivers nest: a showing goes to the newest driver that has steps left, so
// a step may make a driver of its own for what it opens.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ModalDriver {
public:
    using Step = std::function<void(QWidget& modal)>;

    ModalDriver()
    {
        if (live().empty())
            QCoreApplication::instance()->installEventFilter(&watcher());
        live().push_back(this);
    }
    ~ModalDriver()
    {
        live().erase(std::find(live().begin(), live().end(), this));
        if (live().empty())
            QCoreApplication::instance()->removeEventFilter(&watcher());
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
    struct Watcher : QObject {
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous()
                || !object->isWidgetType())
                return false;
            auto* widget = static_cast<QWidget*>(object);
            if (!widget->isWindow() || !widget->isModal())
                return false;
            if (event->type() == QEvent::Show) {
                shown(*widget);
            } else {
                // The modal window under it is in front again: a showing too,
                // unless another one was shown first.
                QTimer::singleShot(0, this, [] {
                    QWidget* active = QApplication::activeModalWidget();
                    if (active && active != current())
                        shown(*active);
                });
            }
            return false;
        }
    };
    static Watcher& watcher()
    {
        static Watcher w;
        return w;
    }
    static std::vector<ModalDriver*>& live()
    {
        static std::vector<ModalDriver*> drivers;
        return drivers;
    }

    // The modal window the last showing was of.
    static QPointer<QWidget>& current()
    {
        static QPointer<QWidget> w;
        return w;
    }

    static void shown(QWidget& modal)
    {
        current() = &modal;
        for (auto it = live().rbegin(); it != live().rend(); ++it)
            if (!(*it)->steps.empty())
                return (*it)->take(modal);
    }

    void take(QWidget& modal)
    {
        auto step = std::make_shared<Step>(std::move(steps.front()));
        steps.pop_front();
        QPointer<QWidget> target(&modal);
        // The context drops the call if the driver goes first.
        QTimer::singleShot(0, &context, [this, target, step] {
            // Closed before its loop ran: the step waits for the next showing.
            if (!target || !target->isVisible()) {
                steps.push_front(std::move(*step));
                return;
            }
            // As a user meets it: the window active (and its focus set)
            // before the step acts on it; one that never is, after the wait.
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(target, 2000);
            if (!target || !target->isVisible()) {
                steps.push_front(std::move(*step));
                return;
            }
            (*step)(*target);
        });
    }

    std::deque<Step> steps;
    QObject context;
};
