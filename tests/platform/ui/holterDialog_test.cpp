// A dialog written on the shared base alone, scripted through the shared
// prompts: the results, validate-on-OK, and the refusal to close while busy.
#include "platform/ui/formHelpers.h"
#include "platform/ui/holterDialog.h"
#include "platform/ui/userMessages.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Asks for a name; a name already taken needs a Yes to be replaced.
// "Trabajar" runs a long job that polls the event loop, as the processing
// dialogs do.
class TNameDialog : public THolterDialog {
public:
    TNameDialog()
    {
        holter::addLabel(this, text("Nombre"), 8, 8, 80, 16);
        edName = new QLineEdit(this);
        edName->setGeometry(8, 26, 200, 22);
        btOK = new QPushButton(text("Aceptar"), this);
        btOK->setGeometry(8, 56, 76, 26);
        btWork = new QPushButton(text("Trabajar"), this);
        btWork->setGeometry(90, 56, 76, 26);
        btWork->setAutoDefault(false);
        unknownError = text("Error no especificado");
        connect(btOK, &QPushButton::clicked, this, &THolterDialog::accept);
        connectGuarded(btWork, &QPushButton::clicked, &TNameDialog::btWorkClick);
    }

    QLineEdit* edName;
    QPushButton* btOK;
    QPushButton* btWork;
    std::string taken = "ANA";
    std::function<void()> onValidate;
    // Runs at each step of the job; true ends it.
    std::function<bool(int step)> onStep;
    int cancelRequests = 0;

protected:
    bool validate() override
    {
        if (onValidate)
            onValidate();
        if (edName->text().trimmed().isEmpty()) {
            holter::userMessages().showMessage(this, "Debe ingresar un nombre.");
            edName->setFocus();
            return false;
        }
        if (edName->text().toStdString() == taken)
            return holter::userMessages().askYesNo(this, "¿Reemplazar?", holter::IUserMessages::No) ==
                   holter::IUserMessages::Yes;
        return true;
    }
    void cancelWhileBusy() override { ++cancelRequests; }

private:
    void btWorkClick()
    {
        {
            const BusyScope busyNow(*this);
            for (int step = 0; !cancelRequests && !(onStep && onStep(step)); ++step)
                QCoreApplication::processEvents();
        }
        done(cancelRequests ? mrCancel : mrContinue);
    }
};

void whenShown(std::function<void()> script)
{
    testApp();
    QTimer::singleShot(0, std::move(script));
}

void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

struct HolterDialogTest : ::testing::Test {
    HolterDialogTest() { testApp(); }
    ScriptedMessages messages;
};

} // namespace

TEST_F(HolterDialogTest, ResultsOfTheWaysOut)
{
    struct Case {
        const char* what;
        std::function<void(TNameDialog&)> act;
        int result;
    } cases[] = {
        {"OK", [](TNameDialog& d) { d.btOK->click(); }, 1},
        {"Esc", [](TNameDialog& d) { pressEscape(&d); }, 2},
        {"close box", [](TNameDialog& d) { d.close(); }, 2},
        {"continue", [](TNameDialog& d) { d.done(mrContinue); }, 5},
        {"Yes", [](TNameDialog& d) { d.done(mrYes); }, 6},
        {"No", [](TNameDialog& d) { d.done(mrNo); }, 7},
    };
    for (const Case& c : cases) {
        TNameDialog dlg;
        dlg.edName->setText("LUIS");
        whenShown([&] { c.act(dlg); });
        EXPECT_EQ(dlg.exec(), c.result) << c.what;
    }
    EXPECT_TRUE(messages.texts.empty());
}

// OK with an input the dialog refuses keeps it open with the input, says
// why and puts the focus on the fault; a question on OK answered No (or
// dismissed) keeps it open too.
TEST_F(HolterDialogTest, OkClosesOnlyOnceTheInputsPass)
{
    TNameDialog dlg;
    bool openAfterEmpty = false, focused = false, openAfterNo = false, openAfterDismissed = false;
    messages.answers = {holter::IUserMessages::No};
    whenShown([&] {
        dlg.btOK->click();
        openAfterEmpty = dlg.isVisible();
        focused = dlg.focusWidget() == dlg.edName;
        dlg.edName->setText("ANA");
        dlg.btOK->click(); // scripted No
        openAfterNo = dlg.isVisible();
        dlg.btOK->click(); // nothing scripted: Esc, the harmless No
        openAfterDismissed = dlg.isVisible();
        messages.answers = {holter::IUserMessages::Yes};
        dlg.btOK->click();
    });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(openAfterDismissed);
    EXPECT_EQ(dlg.edName->text(), "ANA");
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"Debe ingresar un nombre.", "¿Reemplazar?", "¿Reemplazar?", "¿Reemplazar?"}));
    EXPECT_EQ(messages.kinds, (std::vector<ScriptedMessages::Kind>{ScriptedMessages::Message, ScriptedMessages::Question,
                                                                   ScriptedMessages::Question,
                                                                   ScriptedMessages::Question}));
}

// An error while checking the inputs is shown, and the dialog stays open.
TEST_F(HolterDialogTest, ErrorOfTheCheckIsShownAndKeepsTheDialogOpen)
{
    TNameDialog dlg;
    dlg.edName->setText("LUIS");
    int checks = 0;
    dlg.onValidate = [&] {
        if (++checks == 1)
            throw std::runtime_error("disco lleno");
        if (checks == 2)
            throw 42;
    };
    std::vector<bool> open;
    whenShown([&] {
        dlg.btOK->click();
        open.push_back(dlg.isVisible());
        dlg.btOK->click();
        open.push_back(dlg.isVisible());
        dlg.btOK->click();
    });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_EQ(open, (std::vector<bool>{true, true}));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"disco lleno", "Error no especificado"}));
}

// While busy, Esc and the close box only ask the job to stop and OK is
// ignored; the dialog closes itself once idle, with its own result.
TEST_F(HolterDialogTest, BusyDialogRefusesToClose)
{
    enum How { Escape, CloseBox, Ok };
    struct Case {
        How how;
        int cancelRequests;
        int result;
    } cases[] = {{Escape, 1, 2}, {CloseBox, 1, 2}, {Ok, 0, 5}};
    for (const Case& c : cases) {
        TNameDialog dlg;
        dlg.edName->setText("LUIS");
        bool busy = false, openWhileBusy = false;
        dlg.onStep = [&](int step) {
            if (step == 1) {
                busy = dlg.isBusy();
                if (c.how == Escape)
                    pressEscape(&dlg);
                else if (c.how == CloseBox)
                    dlg.close();
                else
                    dlg.btOK->click();
                openWhileBusy = dlg.isVisible();
            }
            return step == 3;
        };
        whenShown([&] { dlg.btWork->click(); });
        EXPECT_EQ(dlg.exec(), c.result) << c.how;
        EXPECT_TRUE(busy) << c.how;
        EXPECT_TRUE(openWhileBusy) << c.how;
        EXPECT_EQ(dlg.cancelRequests, c.cancelRequests) << c.how;
        EXPECT_FALSE(dlg.isBusy()) << c.how;
    }
}

// A handler of a child control that throws while busy: its text is shown
// over the dialog, which is idle again and goes on.
TEST_F(HolterDialogTest, GuardedHandlerShowsTheErrorAndTheDialogGoesOn)
{
    TNameDialog dlg;
    dlg.onStep = [](int) -> bool { throw std::runtime_error("error reading file"); };
    bool open = false, busy = true;
    whenShown([&] {
        dlg.btWork->click();
        open = dlg.isVisible();
        busy = dlg.isBusy();
        pressEscape(&dlg);
    });
    EXPECT_EQ(dlg.exec(), 2);
    EXPECT_TRUE(open);
    EXPECT_FALSE(busy);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"error reading file"});
}
