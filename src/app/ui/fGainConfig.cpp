#include "app/ui/fGainConfig.h"

#include "app/settingsInputs.h"
#include "model/holterDatabase.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFormGainConfig::TFormGainConfig(THolterDatabase* database, double studyGain, QWidget* parent)
    : THolterDialog(parent), studyGain(studyGain), database(database)
{
    setObjectName(QStringLiteral("FormGainConfig"));
    setWindowTitle(text("Ganancia del ECG"));
    setFixedSize(400, 292);

    auto* defaults = new QGroupBox(text("Ganancia por defecto (para estudios nuevos)"), this);
    defaults->setGeometry(8, 8, 384, 110);
    rbDeviceGain = new QRadioButton(text("Utilizar ganancia predeterminada del dispositivo"), defaults);
    rbDeviceGain->setGeometry(12, 22, 360, 20);
    rbUserGain = new QRadioButton(text("Utilizar ganancia definida por el usuario"), defaults);
    rbUserGain->setGeometry(12, 46, 360, 20);
    lbDefaultGainSign = holter::addLabel(defaults, text("+/-"), 32, 77, 24, 16);
    edDefaultGain = new QLineEdit(defaults);
    edDefaultGain->setGeometry(58, 74, 70, 22);
    edDefaultGain->setMaxLength(holter::kGainTextMax);
    lbDefaultGainUnits = holter::addLabel(defaults, text("milivoltios"), 134, 77, 100, 16);

    lbCurrGain = new QGroupBox(text("Ganancia del estudio activo"), this);
    lbCurrGain->setGeometry(8, 124, 384, 112);
    lbCurrGainSign = holter::addLabel(lbCurrGain, text("+/-"), 32, 29, 24, 16);
    edCurrGain = new QLineEdit(lbCurrGain);
    edCurrGain->setGeometry(58, 26, 70, 22);
    edCurrGain->setMaxLength(holter::kGainTextMax);
    lbCurrGainUnits = holter::addLabel(lbCurrGain, text("milivoltios"), 134, 29, 100, 16);
    lbCurrGainHint = holter::addLabel(lbCurrGain, text("NOTA: Debe reabrir el estudio para que tenga efecto esta modificación"),
                                      12, 58, 360, 40);
    lbCurrGainHint->setWordWrap(true);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(224, 252, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(312, 252, 80, 28);
    btCancel->setAutoDefault(false);

    connectGuarded(rbDeviceGain, &QRadioButton::clicked, &TFormGainConfig::rbDeviceGainClick);
    connectGuarded(rbUserGain, &QRadioButton::clicked, &TFormGainConfig::rbUserGainClick);
    connectGuarded(btOK, &QPushButton::clicked, &TFormGainConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormGainConfig::btCancelClick);
}

int TFormGainConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormGainConfig::FormShow()
{
    const bool userDefined =
        holter::numtext::leadingInt(database->getConfig("adquisition/userDefinedECGGain")) != 0;
    if (userDefined) {
        rbUserGain->setChecked(true);
        enableDefaultGain(true);
        const double gain = holter::numtext::leadingDouble(database->getConfig("adquisition/ECGGain"));
        edDefaultGain->setText(holter::localDecimalText(QString::fromStdString(holter::numtext::formatFixed(gain, 2))));
        edDefaultGain->setFocus();
    } else {
        rbDeviceGain->setChecked(true);
        edDefaultGain->clear();
        enableDefaultGain(false);
    }
    edCurrGain->setText(holter::localDecimalText(QString::fromStdString(holter::numtext::formatFixed(studyGain, 2))));
    enableCurrentGain(studyGain > 0);
}

void TFormGainConfig::enableDefaultGain(bool enable)
{
    for (QWidget* w : {static_cast<QWidget*>(edDefaultGain), static_cast<QWidget*>(lbDefaultGainSign),
                       static_cast<QWidget*>(lbDefaultGainUnits)})
        w->setEnabled(enable);
}

void TFormGainConfig::enableCurrentGain(bool enable)
{
    lbCurrGain->setEnabled(enable);
}

void TFormGainConfig::rbDeviceGainClick()
{
    enableDefaultGain(false);
}

void TFormGainConfig::rbUserGainClick()
{
    enableDefaultGain(true);
    edDefaultGain->setFocus();
}

void TFormGainConfig::btOKClick()
{
    // Both gains are checked before anything is written.
    std::optional<std::string> userGain;
    if (rbUserGain->isChecked()) {
        userGain = holter::positiveNumberText(edDefaultGain->text().toStdString());
        if (!userGain) {
            holter::userMessages().showMessage(this, text("Debe ingresar un valor numérico positivo."));
            edDefaultGain->setFocus();
            return;
        }
    }
    double newStudyGain = studyGain;
    if (studyGain > 0) {
        const auto current = holter::positiveNumberText(edCurrGain->text().toStdString());
        if (!current) {
            holter::userMessages().showMessage(this, text("Debe ingresar un valor numérico positivo."));
            edCurrGain->setFocus();
            return;
        }
        // The text shown unchanged keeps the exact gain, so a study whose
        // range has more decimals than shown is not rewritten.
        if (edCurrGain->text() != holter::localDecimalText(QString::fromStdString(holter::numtext::formatFixed(studyGain, 2))))
            newStudyGain = holter::numtext::leadingDouble(*current);
    }
    if (userGain) {
        database->setConfig("adquisition/userDefinedECGGain", "1");
        database->setConfig("adquisition/ECGGain", *userGain);
    } else {
        database->setConfig("adquisition/userDefinedECGGain", "0");
    }
    studyGain = newStudyGain;
    done(mrOk);
}

void TFormGainConfig::btCancelClick()
{
    done(mrCancel);
}
