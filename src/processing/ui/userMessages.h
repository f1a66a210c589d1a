#pragma once
// Messages to the user go through one small interface, so tests can record
// them instead of facing a real message box.
#include <QString>

class QWidget;

namespace holter {

class IUserMessages {
public:
    virtual void showMessage(QWidget* parent, const QString& text) = 0;

protected:
    ~IUserMessages() = default;
};

// The installed messages; a modal message box unless replaced.
IUserMessages& userMessages();
// Installs messages (null restores the message box); returns the previous.
IUserMessages* setUserMessages(IUserMessages* messages);

} // namespace holter
