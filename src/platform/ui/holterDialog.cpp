#include "platform/ui/holterDialog.h"

#include "platform/i18n.h"
#include "platform/uiText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QShowEvent>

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
    return holter::uiText(msgid);
}

void THolterDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible() && !w->isMinimized())
                host = w;
    if (host && host != this)
        move(host->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}
