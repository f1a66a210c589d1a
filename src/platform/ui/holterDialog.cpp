#include "platform/ui/holterDialog.h"

#include "platform/i18n.h"

#include <QCloseEvent>

THolterDialog::THolterDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

void THolterDialog::accept()
{
    if (busy)
        return;
    bool valid = false;
    holter::guarded(guard(), [this, &valid] { valid = validate(); });
    if (valid)
        done(mrOk);
}

void THolterDialog::reject()
{
    if (busy) {
        cancelWhileBusy();
        return;
    }
    done(mrCancel);
}

void THolterDialog::closeEvent(QCloseEvent* event)
{
    if (busy) {
        event->ignore();
        cancelWhileBusy();
        return;
    }
    QDialog::closeEvent(event);
}

QString THolterDialog::text(const char* msgid)
{
    return QString::fromStdString(holter::i18n::tr(msgid));
}
