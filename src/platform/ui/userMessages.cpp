#include "platform/ui/userMessages.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace holter {
namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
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
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setEscapeButton(box.button(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == box.button(QMessageBox::Ok);
    }

    Answer askYesNo(QWidget* parent, const QString& text, Answer harmless) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        QAbstractButton* no = box.button(QMessageBox::No);
        // The escape button is also what the close box clicks.
        box.setEscapeButton(harmless == Yes ? yes : no);
        box.exec();
        if (box.clickedButton() == yes)
            return Yes;
        if (box.clickedButton() == no)
            return No;
        return harmless;
    }

    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& initial) override
    {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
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

IUserMessages* setUserMessages(IUserMessages* messages)
{
    IUserMessages* previous = installed;
    installed = messages;
    return previous;
}

} // namespace holter
