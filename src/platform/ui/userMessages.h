#pragma once
// Every message box, question and picker goes through one small interface,
// so tests script the answers instead of facing a real dialog.
#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace holter {

// What a file picker offers.
struct FileQuestion {
    QString title;
    QString folder;        // where the picker opens
    QString fileName;      // the name proposed
    QString filter;        // Qt name filters, ";;" between them
    QString defaultSuffix; // added when the user types a name without one
};

class IUserMessages {
public:
    // The answers of a question, valued as the dialogs' results.
    enum Answer { Cancel = 2, Yes = 6, No = 7 };

    // A plain box, an information box and an error box, each with OK.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    virtual void showInformation(QWidget* parent, const QString& text) = 0;
    virtual void showError(QWidget* parent, const QString& text) = 0;
    virtual void showWarning(QWidget* parent, const QString& text) = 0;
    // An information box with OK and Cancel: true for OK; Esc and the close
    // box cancel.
    virtual bool confirmOkCancel(QWidget* parent, const QString& text) = 0;
    // Esc and the close box give `harmless`: where No destroys data, the
    // caller names Yes, and the other way round.
    virtual Answer askYesNo(QWidget* parent, const QString& text, Answer harmless) = 0;
    // A question with Yes, No and Cancel (a step the user may still take
    // back): Esc and the close box cancel.
    virtual Answer askYesNoCancel(QWidget* parent, const QString& text) = 0;
    // A Yes/No question whose Yes deletes something: No is the default
    // button, Esc and the close box; true only when Yes is chosen.
    virtual bool confirmDeletion(QWidget* parent, const QString& text) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& initial) = 0;
    // The chosen path; empty when the user cancels. The save picker asks
    // before it overwrites a file.
    virtual QString chooseOpenFile(QWidget* parent, const FileQuestion& question) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const FileQuestion& question) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) = 0;
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                              const QString& title) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial,
                                            const QString& title) = 0;

    // Opens a file or address with the desktop's program for it (the user
    // manual, a mail or web address); false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;

protected:
    ~IUserMessages() = default;
};

// The process's messages: the real dialogs, unless a TScopedUserMessages
// has put others in their place.
IUserMessages& userMessages();

// Puts messages in place of the process's (null: the real dialogs) for its
// lifetime; the previous ones come back after, so replacements nest. Only
// tests replace them, to script the user's answers.
class TScopedUserMessages {
public:
    explicit TScopedUserMessages(IUserMessages* messages);
    ~TScopedUserMessages();
    TScopedUserMessages(const TScopedUserMessages&) = delete;
    TScopedUserMessages& operator=(const TScopedUserMessages&) = delete;

private:
    IUserMessages* previous;
};

} // namespace holter
