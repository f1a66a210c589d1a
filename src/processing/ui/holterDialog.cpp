#include "processing/ui/holterDialog.h"

#include "processing/ui/userMessages.h"

#include "platform/i18n.h"

#include <QCloseEvent>
#include <QLabel>

#include <exception>

THolterDialog::THolterDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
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

void THolterDialog::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        holter::userMessages().showMessage(this, QString::fromUtf8(e.what()));
    } catch (...) {
        holter::userMessages().showMessage(this, unknownError);
    }
}

QString THolterDialog::text(const char* msgid)
{
    return QString::fromStdString(holter::i18n::tr(msgid));
}

QLabel* THolterDialog::addLabel(QWidget* parent, const QString& caption, int x, int y, int w, int h)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x, y, w, h);
    return l;
}
