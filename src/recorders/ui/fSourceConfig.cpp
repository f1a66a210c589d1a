#include "recorders/ui/fSourceConfig.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "recorders/recorderLink.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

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
    switch (storedRecorderLink(*database)) {
    case TRecorderLink::Usb:
        rbUSBPort->setChecked(true);
        cbLPTPort->setEnabled(false);
        break;
    case TRecorderLink::MemoryCard:
        rbMemoryCard->setChecked(true);
        cbLPTPort->setEnabled(false);
        break;
    case TRecorderLink::Lpt1:
    case TRecorderLink::Lpt2:
        rbLPTPort->setChecked(true);
        cbLPTPort->setEnabled(true);
        cbLPTPort->setCurrentIndex(storedRecorderLink(*database) == TRecorderLink::Lpt1 ? 0 : 1);
        break;
    case TRecorderLink::None:
    case TRecorderLink::Other:
        // The buttons keep what they showed last time.
        cbLPTPort->setEnabled(false);
        break;
    }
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
    TRecorderLink link = TRecorderLink::None;
    if (rbUSBPort->isChecked())
        link = TRecorderLink::Usb;
    else if (rbMemoryCard->isChecked())
        link = TRecorderLink::MemoryCard;
    else if (rbLPTPort->isChecked())
        link = cbLPTPort->currentIndex() == 0 ? TRecorderLink::Lpt1 : TRecorderLink::Lpt2;
    if (link == TRecorderLink::None) {
        holter::userMessages().showMessage(this, text("Debe seleccionar la conexión de la grabadora."));
        return;
    }
    database->setConfig(kRecorderLinkKey, recorderLinkValue(link));
    done(mrOk);
}

void TFormSourceConfig::btCancelClick()
{
    done(mrCancel);
}
