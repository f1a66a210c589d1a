/*
 * Tests the dialog that sets the recorder link, which reads and writes the "adquisition/source"
 * config, and the connect prompt that names the stored link. It also checks that these and the
 * other recorder dialogs refuse to show when there is no database. Each dialog runs modally with a
 * script queued on a zero-delay timer, and exec gives 1 after OK and 2 after Cancel. The
 * round-trip test ties each button and port item to the kind that makeRecorderKind builds from the
 * stored text.
 */
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fSourceConfig.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "model/rawFileHolterDatabase.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct LinkTest : ::testing::Test {
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages messages;

    LinkTest() { testApp(); }

    // Returns the raw config text, compared exactly as stored, never normalized.
    std::string stored() { return db.getConfig("adquisition/source"); }

    template <class Dialog>
    static int run(Dialog& dialog, std::function<void()> script)
    {
        QTimer::singleShot(0, std::move(script));
        return dialog.exec();
    }
};

} // namespace

TEST_F(LinkTest, TheSettingShowsTheStoredLinkInAnyCase)
{
    // The stored text matches whatever its case; an LPT value also selects its port, LPT1 as item
    // 0 and LPT2 as item 1, and it is the only kind of value that enables the list.
    const struct {
        const char* stored;
        bool usb, card, lpt;
        int item; // selected list item, -1 none
        bool listEnabled;
    } cases[] = {
        {"usb", true, false, false, -1, false},
        {"USB", true, false, false, -1, false},
        {"MEMORY card", false, true, false, -1, false},
        {"Lpt1", false, false, true, 0, true},
        {"lpt2", false, false, true, 1, true},
        // Unknown values leave the buttons as a first showing has them.
        {"COM1", false, false, false, -1, false},
        {"", false, false, false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        db.setConfig("adquisition/source", c.stored);
        TFormSourceConfig dialog(&db);
        EXPECT_EQ(run(dialog,
                      [&] {
                          EXPECT_EQ(dialog.rbUSBPort->isChecked(), c.usb);
                          EXPECT_EQ(dialog.rbMemoryCard->isChecked(), c.card);
                          EXPECT_EQ(dialog.rbLPTPort->isChecked(), c.lpt);
                          EXPECT_EQ(dialog.cbLPTPort->currentIndex(), c.item);
                          EXPECT_EQ(dialog.cbLPTPort->isEnabled(), c.listEnabled);
                          // Cancel must leave the stored text exactly as it was, even when its
                          // case is odd or the value is unknown.
                          dialog.btCancel->click();
                      }),
                  2);
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(LinkTest, TheSettingStoresEachChoice)
{
    // OK stores one fixed spelling for each choice, "USB", "Memory card" or "LPTn", whatever case
    // was stored before.
    const struct {
        const char* name;
        std::function<void(TFormSourceConfig&)> choose;
        const char* value;
    } cases[] = {
        {"USB", [](TFormSourceConfig& d) { d.rbUSBPort->click(); }, "USB"},
        {"card", [](TFormSourceConfig& d) { d.rbMemoryCard->click(); }, "Memory card"},
        // The list had no selection: choosing the port selects LPT1.
        {"LPT1", [](TFormSourceConfig& d) { d.rbLPTPort->click(); }, "LPT1"},
        {"LPT2",
         [](TFormSourceConfig& d) {
             d.rbLPTPort->click();
             d.cbLPTPort->setCurrentIndex(1);
         },
         "LPT2"},
        // Leaving the port disables the list.
        {"LPT then USB",
         [](TFormSourceConfig& d) {
             d.rbLPTPort->click();
             EXPECT_TRUE(d.cbLPTPort->isEnabled());
             d.rbUSBPort->click();
             EXPECT_FALSE(d.cbLPTPort->isEnabled());
         },
         "USB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is cleared so that each dialog starts with nothing selected.
        db.setConfig("adquisition/source", "");
        TFormSourceConfig dialog(&db);
        EXPECT_EQ(run(dialog,
                      [&] {
                          c.choose(dialog);
                          dialog.btOK->click();
                      }),
                  1);
        EXPECT_EQ(stored(), c.value);
    }
    EXPECT_TRUE(messages.texts.empty());
}

// Every button the settings offer, at every port of the list, stores a text
// that makes a kind sitting at that very choice: a button without a kind
// would store no link.
TEST_F(LinkTest, EveryChoiceOfTheSettingHasItsKind)
{
    // A dialog made only for this gives the number of port items; only the parallel-port button
    // offers more than one choice, and the other buttons use portItem -1.
    const int ports = TFormSourceConfig(&db).cbLPTPort->count();
    EXPECT_GT(ports, 0);
    for (TRecorderButton button : kRecorderButtons) {
        const int items = button == TRecorderButton::ParallelPort ? ports : 1;
        for (int item = 0; item < items; ++item) {
            const TRecorderChoice choice{button, button == TRecorderButton::ParallelPort ? item : -1};
            SCOPED_TRACE(std::string("button ") + recorderButtonName(button) + ", item " + std::to_string(item));
            db.setConfig("adquisition/source", "");
            TFormSourceConfig dialog(&db);
            ASSERT_EQ(run(dialog,
                          [&] {
                              dialog.buttonOf(button)->click();
                              if (choice.portItem >= 0)
                                  dialog.cbLPTPort->setCurrentIndex(item);
                              dialog.btOK->click();
                          }),
                      1);
            EXPECT_NE(stored(), "");
            // Round trip: the kind made from the stored text must point back at the very button
            // and item that were chosen.
            EXPECT_EQ(makeRecorderKind(stored())->settingChoice(), choice) << stored();
        }
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(LinkTest, TheSettingRefusesOKWithoutAChoiceAndCancelStoresNothing)
{
    TFormSourceConfig dialog(&db);
    EXPECT_EQ(run(dialog,
                  [&] {
                      // OK with nothing chosen shows one plain message and keeps the dialog open;
                      // Cancel afterwards stores nothing, although USB was clicked.
                      dialog.btOK->click();
                      EXPECT_TRUE(dialog.isVisible());
                      dialog.rbUSBPort->click();
                      dialog.btCancel->click();
                  }),
              2);
    EXPECT_EQ(stored(), "");
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Debe seleccionar la conexión de la grabadora.");
    EXPECT_EQ(messages.kinds[0], ScriptedMessages::Message);
}

TEST_F(LinkTest, TheConnectPromptNamesTheStoredLinkOrSaysNoneIsSet)
{
    // Any stored text, known or not, is shown as written after "Conexión: "; only an empty one
    // shows "---" with an Information message, and OK still returns 1.
    const struct {
        const char* stored;
        const char* label;
        bool told;
    } cases[] = {
        {"", "Conexión: ---", true},
        {"LPT2", "Conexión: LPT2", false},
        {"usb", "Conexión: usb", false},
        {"COM1", "Conexión: COM1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        messages.texts.clear();
        messages.kinds.clear();
        db.setConfig("adquisition/source", c.stored);
        TFormConnectRecorder dialog(&db);
        QString label;
        EXPECT_EQ(run(dialog,
                      [&] {
                          label = dialog.labelDevice->text();
                          dialog.btOK->click();
                      }),
                  1);
        EXPECT_EQ(label.toStdString(), c.label);
        if (c.told) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], "No se definió el tipo de conexión de la grabadora\n"
                                         " (ingresar al menú Configurar -> Origen de la grabación)");
            EXPECT_EQ(messages.kinds[0], ScriptedMessages::Information);
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
    }
    TFormConnectRecorder dialog(&db);
    EXPECT_EQ(run(dialog, [&] { dialog.btCancel->click(); }), 2);
}

// A workstation that could not make its database still builds these dialogs;
// showing one then fails before anything opens.
TEST(RecorderDialogsWithoutDatabase, ShowingOneThrowsAndNothingOpens)
{
    testApp();
    ScriptedMessages messages;
    // Building the dialogs with a null database works; only exec throws, with a DialogError that
    // names the class, before the dialog shows or any message appears.
    TFormSourceConfig source(nullptr);
    TFormConnectRecorder connect(nullptr);
    TFormClearRecorder clear(nullptr);
    TFormDumpRecorderEvents dump(nullptr);
    const struct {
        THolterDialog* dialog;
        const char* error;
    } cases[] = {
        {&source, "TFormSourceConfig : no hay base de datos de estudios"},
        {&connect, "TFormConnectRecorder : no hay base de datos de estudios"},
        {&clear, "TFormClearRecorder : no hay base de datos de estudios"},
        {&dump, "TFormDumpRecorderEvents : no hay base de datos de estudios"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            c.dialog->exec();
            ADD_FAILURE() << "shown";
        } catch (const holter::DialogError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_FALSE(c.dialog->isVisible());
    }
    EXPECT_TRUE(messages.texts.empty());
}
