#include "recorders/ui/fConnectRecorder.h"

#include "platform/ui/formHelpers.h"

#include <QLabel>
#include <QPushButton>

TFormConnectRecorder::TFormConnectRecorder(THolterDatabase* database, QWidget* parent)
    : TRecorderLinkDialog(database, "TFormConnectRecorder", parent)
{
    setWindowTitle(text("Conectar grabadora"));
    setFixedSize(320, 132);

    holter::addLabel(this, text("Conecte la grabadora de Holter a la PC."), 12, 10, 296, 16);
    holter::addLabel(this, text("Presione <Aceptar> cuando esté listo."), 12, 30, 296, 16);
    labelDevice = holter::addLabel(this, text("Conexión: ..."), 12, 58, 296, 16);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(144, 94, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(230, 94, 80, 28);
    btCancel->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

bool TFormConnectRecorder::FormShow()
{
    showLink(labelDevice);
    btOK->setFocus();
    return true;
}
