#include "recorders/ui/fSourceConfig.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "recorders/recorderLink.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>
#include <string>

TFormSourceConfig::TFormSourceConfig(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setWindowTitle(text("Origen de la grabación"));
    setFixedSize(300, 168);

    holter::addLabel(this, text("Conexión de la grabadora"), 12, 8, 276, 16);
    // One parent, so checking one unchecks the others.
    rbUSBPort = new QRadioButton(text("Puerto USB"), this);
    rbUSBPort->setGeometry(24, 30, 264, 20);
    rbMemoryCard = new QRadioButton(text("Tarjeta de memoria removible"), this);
    rbMemoryCard->setGeometry(24, 54, 264, 20);
    rbLPTPort = new QRadioButton(text("Puerto paralelo"), this);
    rbLPTPort->setGeometry(24, 78, 150, 20);
    cbLPTPort = new QComboBox(this);
    cbLPTPort->addItems({"LPT1", "LPT2"});
    cbLPTPort->setCurrentIndex(-1);
    cbLPTPort->setGeometry(180, 76, 80, 24);
    cbLPTPort->setEnabled(false);

    // A choice without its button would be found only when OK is pressed.
    for (TRecorderButton button : kRecorderButtons)
        if (!buttonOf(button))
            throw std::logic_error(std::string("TFormSourceConfig : no radio button for the recorder choice ")
                                   + recorderButtonName(button));

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(124, 128, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(210, 128, 80, 28);
    btCancel->setAutoDefault(false);

    // Checking a button by hand or from the stored value runs its handler.
    auto onCheck = [this](QRadioButton* rb, void (TFormSourceConfig::*handler)()) {
        connect(rb, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                holter::guarded(guard(), [this, handler] { (this->*handler)(); });
        });
    };
    onCheck(rbUSBPort, &TFormSourceConfig::rbUSBPortClick);
    onCheck(rbMemoryCard, &TFormSourceConfig::rbMemoryCardClick);
    onCheck(rbLPTPort, &TFormSourceConfig::rbLPTPortClick);
    connectGuarded(btOK, &QPushButton::clicked, &TFormSourceConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormSourceConfig::btCancelClick);
}

int TFormSourceConfig::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormSourceConfig::FormShow()
{
    if (!database)
        throw holter::DialogError("TFormSourceConfig : no hay base de datos de estudios");
    const TRecorderChoice choice = storedRecorderKind(*database)->settingChoice();
    // A link that is none leaves the buttons as they showed last time.
    if (QRadioButton* button = buttonOf(choice.button))
        button->setChecked(true);
    cbLPTPort->setEnabled(choice.button == TRecorderButton::ParallelPort);
    if (choice.portItem >= 0)
        cbLPTPort->setCurrentIndex(choice.portItem);
}

QRadioButton* TFormSourceConfig::buttonOf(TRecorderButton button) const
{
    switch (button) {
    case TRecorderButton::UsbPort:
        return rbUSBPort;
    case TRecorderButton::MemoryCard:
        return rbMemoryCard;
    case TRecorderButton::ParallelPort:
        return rbLPTPort;
    case TRecorderButton::None:
    case TRecorderButton::Count:
        break;
    }
    return nullptr;
}

void TFormSourceConfig::rbUSBPortClick()
{
    cbLPTPort->setEnabled(false);
}

void TFormSourceConfig::rbMemoryCardClick()
{
    cbLPTPort->setEnabled(false);
}

void TFormSourceConfig::rbLPTPortClick()
{
    cbLPTPort->setEnabled(true);
    if (cbLPTPort->currentIndex() < 0)
        cbLPTPort->setCurrentIndex(0);
}

void TFormSourceConfig::btOKClick()
{
    TRecorderChoice choice;
    for (TRecorderButton button : kRecorderButtons) {
        if (buttonOf(button)->isChecked())
            choice.button = button;
    }
    if (choice.button == TRecorderButton::ParallelPort)
        choice.portItem = cbLPTPort->currentIndex() == 0 ? 0 : 1;
    if (choice.button == TRecorderButton::None) {
        holter::userMessages().showMessage(this, text("Debe seleccionar la conexión de la grabadora."));
        return;
    }
    database->setConfig(kRecorderLinkKey, recorderKindChosen(choice)->storedValue());
    done(mrOk);
}

void TFormSourceConfig::btCancelClick()
{
    done(mrCancel);
}
