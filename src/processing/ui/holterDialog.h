#pragma once
// Base of the modal dialogs. Results: 1 OK, 2 Cancel, 5 continue without
// saving. Esc and the close box answer Cancel, except while the dialog is
// busy: then they only ask the work to stop, and the dialog closes itself
// once it is idle again.
#include <QDialog>

#include <functional>

class QLabel;

class THolterDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { mrOk = 1, mrCancel = 2, mrContinue = 5 };

    explicit THolterDialog(QWidget* parent = nullptr);

    bool isBusy() const { return busy; }
    void reject() override;

protected:
    void setBusy(bool on) { busy = on; }
    // Esc or the close box while busy.
    virtual void cancelWhileBusy() {}
    void closeEvent(QCloseEvent* event) override;

    // Runs a handler so that no exception leaves it: an error's text is
    // shown as raised, anything else as unknownError.
    void guarded(const std::function<void()>& handler);

    // A signal of a child control runs a handler of the dialog, guarded.
    template <class Sender, class Signal, class Dialog>
    void connectGuarded(Sender* sender, Signal signal, void (Dialog::*handler)())
    {
        connect(sender, signal, this, [this, handler] {
            guarded([this, handler] { (static_cast<Dialog*>(this)->*handler)(); });
        });
    }

    // Text of the default translation domain.
    static QString text(const char* msgid);
    static QLabel* addLabel(QWidget* parent, const QString& caption, int x, int y, int w, int h);

    QString unknownError;

private:
    bool busy = false;
};
