#include "processing/ui/userMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace holter {
namespace {

class MessageBoxMessages final : public IUserMessages {
public:
    void showMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox::information(parent, QApplication::applicationName(), text);
    }
};

MessageBoxMessages messageBox;
IUserMessages* installed = nullptr;

} // namespace

IUserMessages& userMessages()
{
    return installed ? *installed : messageBox;
}

IUserMessages* setUserMessages(IUserMessages* messages)
{
    IUserMessages* previous = installed;
    installed = messages;
    return previous;
}

} // namespace holter
