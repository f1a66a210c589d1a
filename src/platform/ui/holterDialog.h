#pragma once
// Base of the modal dialogs, which answer a ModalResult. OK closes only once the inputs pass `validate`. Esc
// and the close box answer Cancel, except while the dialog is busy: then
// they only ask the work to stop, and the dialog closes itself once it is
// idle again.
#include "platform/modalResult.h"
#include "platform/ui/handlerGuard.h"

#include <QDialog>

class THolterDialog : public QDialog {
    Q_OBJECT
public:
    explicit THolterDialog(QWidget* parent = nullptr);

    // exec() as the answer it stands for.
    ModalResult execute() { return static_cast<ModalResult>(exec()); }

    bool isBusy() const { return busy; }
    // Ignored while busy; an error of `validate` is shown and keeps the
    // dialog open.
    void accept() override;
    void reject() override;

protected:
    // Busy for as long as it lives, also when the work throws.
    class BusyScope {
    public:
        explicit BusyScope(THolterDialog& dialog) : dialog(dialog) { dialog.busy = true; }
        ~BusyScope() { dialog.busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        THolterDialog& dialog;
    };
    // Esc or the close box while busy.
    virtual void cancelWhileBusy() {}
    // Checks the inputs before OK answers. False keeps the dialog open: the
    // check has told the user why and put the focus where the fault is.
    virtual bool validate() { return true; }
    void closeEvent(QCloseEvent* event) override;
    // Each showing stands centred on the main window (the dialogs are made
    // once, without a parent, and the desktop would place them anywhere).
    void showEvent(QShowEvent* event) override;

    // The dialog's handlers show an error's text over the dialog, or
    // unknownError for an error without one.
    holter::HandlerGuard guard() { return holter::HandlerGuard::showing(this, unknownError); }

    // A signal of a child control runs a handler of the dialog, guarded.
    template <class Sender, class Signal, class Dialog>
    void connectGuarded(Sender* sender, Signal signal, void (Dialog::*handler)())
    {
        connect(sender, signal, this, [this, handler] {
            holter::guarded(guard(), [this, handler] { (static_cast<Dialog*>(this)->*handler)(); });
        });
    }

    // Text of the default translation domain.
    static QString text(const char* msgid);

    QString unknownError;

private:
    bool busy = false;
};
