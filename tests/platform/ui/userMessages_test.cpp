// The real prompts, driven as a user would: the Yes/No question gives its
// harmless answer on Esc and the close box, a question that deletes keeps the
// data unless Yes is clicked, and a dismissed input or picker
// gives nothing.
#include "platform/ui/userMessages.h"
#include "support/qtApp.h"

#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using holter::IUserMessages;
using holter::userMessages;

namespace {

// Acts on the prompt once it is up.
void onPrompt(std::function<void(QDialog&)> act)
{
    // The zero-delay timer fires from the next event loop that runs, which is the modal loop of
    // the prompt call that follows each onPrompt, so the act reaches that prompt while the call is
    // still waiting on it.
    testApp();
    QTimer::singleShot(0, [act = std::move(act)] {
        // activeModalWidget gives the modal widget on top. qobject_cast yields null if that widget
        // is not a QDialog, and ASSERT_NE then returns from the lambda without acting.
        auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        act(*prompt);
    });
}

// sendEvent delivers the key at once, so the prompt has handled Esc before this returns and the
// act's next line sees the result.
void pressEscape(QWidget& w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

} // namespace

TEST(UserMessages, YesNoGivesTheHarmlessAnswerOnEscAndTheCloseBox)
{
    enum How { Escape, CloseBox, ClickYes, ClickNo };
    struct Case {
        IUserMessages::Answer harmless;
        How how;
        IUserMessages::Answer answer;
    } cases[] = {
        {IUserMessages::Yes, Escape, IUserMessages::Yes},  {IUserMessages::No, Escape, IUserMessages::No},
        {IUserMessages::Yes, CloseBox, IUserMessages::Yes}, {IUserMessages::No, CloseBox, IUserMessages::No},
        {IUserMessages::Yes, ClickNo, IUserMessages::No},   {IUserMessages::No, ClickYes, IUserMessages::Yes},
    };
    for (const Case& c : cases) {
        // Capturing c by reference holds because the act runs inside the askYesNo call of the same
        // iteration.
        onPrompt([&](QDialog& prompt) {
            // The cast relies on askYesNo showing a QMessageBox; only its button() lookup is
            // needed.
            auto& box = static_cast<QMessageBox&>(prompt);
            if (c.how == Escape)
                pressEscape(box);
            else if (c.how == CloseBox)
                box.close();
            else
                box.button(c.how == ClickYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // askYesNo blocks until the queued act ends the box. For example, harmless No with Escape
        // must give No, and harmless Yes with ClickNo must give No.
        EXPECT_EQ(userMessages().askYesNo(nullptr, "¿Borrar el estudio?", c.harmless), c.answer)
            << "harmless " << c.harmless << ", how " << c.how;
    }
}

// A question that deletes: only a click on Yes deletes; Enter (No is the
// default button), Esc and the close box keep the data.
TEST(UserMessages, AQuestionThatDeletesDeletesOnlyOnYes)
{
    enum How { Enter, Escape, CloseBox, ClickYes, ClickNo };
    const std::pair<How, bool> cases[] = {
        {Enter, false}, {Escape, false}, {CloseBox, false}, {ClickYes, true}, {ClickNo, false},
    };
    for (const auto& [how, deletes] : cases) {
        bool noIsDefault = false;
        // A structured binding cannot be captured by name before C++20, so how is copied in by an
        // init-capture.
        onPrompt([&, how = how](QDialog& prompt) {
            auto& box = static_cast<QMessageBox&>(prompt);
            // Read before any key is pressed, while the box is still up, so the check is the same
            // for every way out.
            noIsDefault = box.defaultButton() == box.button(QMessageBox::No);
            if (how == Enter) {
                // Return goes to the box itself, which presses its default button; with No as
                // default, Enter must give false.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(&box, &press);
            } else if (how == Escape) {
                pressEscape(box);
            } else if (how == CloseBox) {
                box.close();
            } else {
                box.button(how == ClickYes ? QMessageBox::Yes : QMessageBox::No)->click();
            }
            // A box left up would keep confirmDeletion waiting and stall the test. Clicking No
            // closes it, so the loop goes on with the failure recorded.
            if (box.isVisible()) {
                ADD_FAILURE() << "still open after " << how;
                box.button(QMessageBox::No)->click();
            }
        });
        // Of the five cases, only ClickYes expects true.
        EXPECT_EQ(userMessages().confirmDeletion(nullptr, "¿Borrar el estudio?"), deletes) << "how " << how;
        EXPECT_TRUE(noIsDefault) << "how " << how;
    }
}

// Unsaved work: Enter saves (Yes), No drops it, Esc and the close box go
// back to it (Cancel).
TEST(UserMessages, YesNoCancelGoesBackOnEscAndTheCloseBox)
{
    enum How { Enter, Escape, CloseBox, ClickYes, ClickNo, ClickCancel };
    const std::pair<How, IUserMessages::Answer> cases[] = {
        {Enter, IUserMessages::Yes},      {Escape, IUserMessages::Cancel},  {CloseBox, IUserMessages::Cancel},
        {ClickYes, IUserMessages::Yes},   {ClickNo, IUserMessages::No},     {ClickCancel, IUserMessages::Cancel},
    };
    for (const auto& [how, answer] : cases) {
        onPrompt([how = how](QDialog& prompt) {
            auto& box = static_cast<QMessageBox&>(prompt);
            if (how == Enter) {
                // Enter is expected to give Yes, so this case passes only when Yes is the box's
                // default button.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(&box, &press);
            } else if (how == Escape) {
                pressEscape(box);
            } else if (how == CloseBox) {
                box.close();
            } else {
                // Picks Yes, No or Cancel from how; ClickCancel falls to the last branch.
                const auto which = how == ClickYes ? QMessageBox::Yes : how == ClickNo ? QMessageBox::No
                                                                                        : QMessageBox::Cancel;
                box.button(which)->click();
            }
            // Cancel closes a box that a way out left open, so askYesNoCancel returns and the next
            // case can run.
            if (box.isVisible()) {
                ADD_FAILURE() << "still open after " << how;
                box.button(QMessageBox::Cancel)->click();
            }
        });
        EXPECT_EQ(userMessages().askYesNoCancel(nullptr, "¿Guardar las conclusiones?"), answer) << "how " << how;
    }
}

TEST(UserMessages, OkCancelIsOkOnlyWhenOkIsClicked)
{
    // Each onPrompt queues one act for the next prompt only, so one is set before every
    // confirmOkCancel call.
    onPrompt([](QDialog& prompt) { static_cast<QMessageBox&>(prompt).button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(userMessages().confirmOkCancel(nullptr, "Inserte la tarjeta"));
    onPrompt([](QDialog& prompt) { pressEscape(prompt); });
    EXPECT_FALSE(userMessages().confirmOkCancel(nullptr, "Inserte la tarjeta"));
    onPrompt([](QDialog& prompt) { prompt.close(); });
    EXPECT_FALSE(userMessages().confirmOkCancel(nullptr, "Inserte la tarjeta"));
}

TEST(UserMessages, DismissedPromptsGiveNothing)
{
    const auto dismiss = [](QDialog& prompt) { pressEscape(prompt); };
    // Esc rejects each dialog. The text, colour and font prompts then give an empty optional, and
    // the three pickers give an empty string.
    onPrompt(dismiss);
    EXPECT_FALSE(userMessages().askText(nullptr, "Nombre", "Nombre:", "ANA"));
    onPrompt(dismiss);
    EXPECT_TRUE(userMessages().chooseOpenFile(nullptr, {"Abrir", {}, {}, {}, {}}).isEmpty());
    onPrompt(dismiss);
    EXPECT_TRUE(userMessages().chooseSaveFile(nullptr, {"Guardar", {}, "informe", {}, "pdf"}).isEmpty());
    onPrompt(dismiss);
    EXPECT_TRUE(userMessages().chooseFolder(nullptr, "Carpeta", {}).isEmpty());
    onPrompt(dismiss);
    EXPECT_FALSE(userMessages().chooseColor(nullptr, Qt::red, "Color"));
    onPrompt(dismiss);
    EXPECT_FALSE(userMessages().chooseFont(nullptr, QFont("DejaVu Sans", 10), "Fuente"));
}

// Accepted as offered: the initial text, colour and font come back, and the
// save picker adds the extension to a name typed without one.
TEST(UserMessages, AcceptedPromptsGiveTheirValue)
{
    // accept() closes each dialog with the values it opened with, so what comes back is what was
    // passed in.
    const auto accept = [](QDialog& prompt) { prompt.accept(); };
    onPrompt(accept);
    EXPECT_EQ(userMessages().askText(nullptr, "Nombre", "Nombre:", "ANA"), QString("ANA"));
    onPrompt(accept);
    EXPECT_EQ(userMessages().chooseColor(nullptr, QColor(10, 20, 30), "Color"), QColor(10, 20, 30));
    const QFont font("DejaVu Sans", 10);
    onPrompt(accept);
    const std::optional<QFont> chosen = userMessages().chooseFont(nullptr, font, "Fuente");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->family(), font.family());
    EXPECT_EQ(chosen->pointSize(), 10);
    onPrompt(accept);
    // The picker starts in the temporary folder with the name "informe-holter-test" and no
    // extension, so accepting must yield that name with ".pdf" appended in that folder.
    const QString folder = QDir::tempPath();
    EXPECT_EQ(userMessages().chooseSaveFile(nullptr, {"Guardar", folder, "informe-holter-test", {}, "pdf"}),
              QDir(folder).filePath("informe-holter-test.pdf"));
}

// A short prompt makes a narrow window whose title the desktop cuts
// ("Mirov... olter 3"): each prompt leaves its title, or the program's name
// shown for none, room beside the title bar's icon and buttons.
TEST(UserMessages, EveryPromptIsWideEnoughForItsTitle)
{
    testApp();
    // The current name is saved here and put back at the end, so later tests see the name they
    // had.
    const QString program = QApplication::applicationName();
    // A fixed, long name gives a known title to measure for prompts shown without a title of their
    // own.
    QApplication::setApplicationName(QStringLiteral("Mirovanta Holter 3"));
    const std::pair<const char*, std::function<void()>> prompts[] = {
        {"new text", [] { userMessages().askText(nullptr, QString(), "Nuevo texto predefinido", QString()); }},
        {"titled text", [] { userMessages().askText(nullptr, "Modificar", "Texto:", "x"); }},
        {"message", [] { userMessages().showMessage(nullptr, "Listo"); }},
        {"question", [] { userMessages().askYesNo(nullptr, "¿Borrar?", IUserMessages::No); }},
    };
    for (const auto& [name, ask] : prompts) {
        int width = 0, needed = 0;
        onPrompt([&](QDialog& prompt) {
            // An empty window title shows the program's display name, which falls back to the
            // application name set above.
            const QString title =
                prompt.windowTitle().isEmpty() ? QApplication::applicationDisplayName() : prompt.windowTitle();
            width = prompt.width();
            // An icon and three buttons of a common title bar, about 24 px each.
            needed = prompt.fontMetrics().horizontalAdvance(title) + 4 * 24;
            // reject ends each prompt; its answer does not matter, only the width read above.
            prompt.reject();
        });
        ask();
        // width and needed are filled in by the act while the prompt was shown, before ask()
        // returned.
        EXPECT_GE(width, needed) << name;
    }
    QApplication::setApplicationName(program);
}

namespace {

// Stands in for the desktop's program for an address kind.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Filled in the order the addresses are opened.
    std::vector<QUrl> opened;

public slots:
    // A slot, so setUrlHandler can reach it by the method name "open".
    void open(const QUrl& url) { opened.push_back(url); }
};

} // namespace

TEST(UserMessages, OpensAddressesThroughTheDesktop)
{
    testApp();
    UrlCatcher catcher;
    // With handlers set for these three schemes, openUrl hands each address to the catcher and no
    // desktop program is started.
    for (const char* scheme : {"file", "mailto", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    const QUrl manual = QUrl::fromLocalFile(QStringLiteral("/opt/holter/locale/Mirovanta Holter 3.pdf"));
    EXPECT_TRUE(userMessages().openUrl(manual));
    EXPECT_TRUE(userMessages().openUrl(QUrl(QStringLiteral("mailto:soporte@example.com"))));
    EXPECT_TRUE(userMessages().openUrl(QUrl(QStringLiteral("https://example.com/"))));
    // Unset before the assertions, so an early return cannot leave handlers pointing at the
    // catcher after it is destroyed at the end of the test.
    for (const char* scheme : {"file", "mailto", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // One address per call, in call order: the local file, then mailto, then https.
    ASSERT_EQ(catcher.opened.size(), 3u);
    EXPECT_EQ(catcher.opened[0], manual);
    EXPECT_EQ(catcher.opened[1].scheme(), "mailto");
}

#include "userMessages_test.moc"
