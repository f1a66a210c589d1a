#pragma once
// A recorder dialog opened with no link stored, or a stored text no kind
// claims: it says so in one message over the window it was opened from and
// asks nothing, answering No.
#include "model/holterDatabase.h"
#include "platform/modalResult.h"
#include "support/modalDriver.h"
#include "support/scriptedMessages.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// `make` makes the dialog over the window given.
template <class Dialog, class Make>
void expectNoLinkToldOverItsWindow(THolterDatabase& db, ScriptedMessages& messages, Make make)
{
    QWidget owner;
    owner.setGeometry(300, 200, 800, 600);
    owner.show();
    for (const char* link : {"", "COM1"}) {
        SCOPED_TRACE(link);
        db.setConfig("adquisition/source", link);
        messages.texts.clear();
        messages.kinds.clear();
        messages.parents.clear();
        const std::unique_ptr<Dialog> dialog = make(&owner);
        bool asked = false;
        ModalDriver driver;
        driver.then([&](QWidget& m) {
            asked = true;
            static_cast<Dialog&>(m).btNo->click();
        });
        EXPECT_EQ(dialog->exec(), mrNo);
        EXPECT_FALSE(asked);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"No se definió el tipo de conexión de la grabadora\n"
                                                           " (ingresar al menú Configurar -> Origen de la grabación)"});
        EXPECT_EQ(messages.kinds, std::vector<ScriptedMessages::Kind>{ScriptedMessages::Information});
        EXPECT_EQ(messages.parents, std::vector<QWidget*>{&owner});
    }
}
