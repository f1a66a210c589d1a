#include "platform/ui/userMessages.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace holter {
namespace {

// A box without a parent stands over the main window, not anywhere.
QWidget* owner(QWidget* parent)
{
    if (parent)
        return parent;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// A short text makes a narrow window, and the desktop then cuts its title
// ("Mirov... olter 3"): the width its title needs beside the desktop's
// icon and buttons. An empty title shows the program's name.
int titleWidth(const QWidget& window)
{
    const QString title =
        window.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : window.windowTitle();
    return window.fontMetrics().horizontalAdvance(title) + 160;
}

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, owner(parent));
    fitTitle(box);
    box.exec();
}

QString chooseFile(QWidget* parent, const FileQuestion& q, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, q.title, q.folder, q.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(q.defaultSuffix);
    if (!q.fileName.isEmpty())
        dialog.selectFile(q.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// Esc and the close box give `harmless`; a question that deletes also has
// it as its default button, so Enter cannot delete.
IUserMessages::Answer ask(QWidget* parent, const QString& text, IUserMessages::Answer harmless, bool deletes)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    owner(parent));
    fitTitle(box);
    auto* yes = static_cast<QPushButton*>(box.button(QMessageBox::Yes));
    auto* no = static_cast<QPushButton*>(box.button(QMessageBox::No));
    // The escape button is also what the close box clicks.
    box.setEscapeButton(harmless == IUserMessages::Yes ? yes : no);
    if (deletes)
        box.setDefaultButton(no);
    box.exec();
    if (box.clickedButton() == yes)
        return IUserMessages::Yes;
    if (box.clickedButton() == no)
        return IUserMessages::No;
    return harmless;
}

class DialogMessages final : public IUserMessages {
public:
    void showMessage(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::NoIcon, text);
    }
    void showInformation(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::Information, text);
    }
    void showError(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::Critical, text);
    }

    void showWarning(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::Warning, text);
    }
    bool confirmOkCancel(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                        QMessageBox::Ok | QMessageBox::Cancel, owner(parent));
        fitTitle(box);
        box.setEscapeButton(box.button(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == box.button(QMessageBox::Ok);
    }

    Answer askYesNo(QWidget* parent, const QString& text, Answer harmless) override
    {
        return ask(parent, text, harmless, false);
    }

    Answer askYesNoCancel(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner(parent));
        fitTitle(box);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(box.button(QMessageBox::Cancel));
        box.exec();
        if (box.clickedButton() == box.button(QMessageBox::Yes))
            return Yes;
        if (box.clickedButton() == box.button(QMessageBox::No))
            return No;
        return Cancel;
    }

    bool confirmDeletion(QWidget* parent, const QString& text) override
    {
        return ask(parent, text, No, true) == Yes;
    }

    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& initial) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextValue(initial);
        // Its layout, made when it shows, sizes it from its parts: the
        // prompt's text is made as wide as the title needs.
        if (auto* prompt = dialog.findChild<QLabel*>())
            prompt->setMinimumWidth(titleWidth(dialog));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString chooseOpenFile(QWidget* parent, const FileQuestion& question) override
    {
        return chooseFile(parent, question, QFileDialog::AcceptOpen);
    }
    QString chooseSaveFile(QWidget* parent, const FileQuestion& question) override
    {
        return chooseFile(parent, question, QFileDialog::AcceptSave);
    }
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, folder);
    }

    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                      const QString& title) override
    {
        const QColor chosen = QColorDialog::getColor(initial, parent, title);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial,
                                    const QString& title) override
    {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent, title);
        if (!ok)
            return std::nullopt;
        return chosen;
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DialogMessages dialogs;
IUserMessages* installed = nullptr;

} // namespace

IUserMessages& userMessages()
{
    return installed ? *installed : dialogs;
}

TScopedUserMessages::TScopedUserMessages(IUserMessages* messages) : previous(installed)
{
    installed = messages;
}

TScopedUserMessages::~TScopedUserMessages()
{
    installed = previous;
}

} // namespace holter
