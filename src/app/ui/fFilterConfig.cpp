#include "app/ui/fFilterConfig.h"

#include "model/holterDatabase.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TFormFilterConfig::TFormFilterConfig(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setObjectName(QStringLiteral("FormFilterConfig"));
    setWindowTitle(text("Filtros de ECG"));
    setFixedSize(340, 278);

    QLabel* title = holter::addLabel(this, text("Filtros de visualización del ECG"), 12, 8, 316, 18);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Two lines: one does not hold it in every font and language.
    holter::addLabel(this, text("Estudios de grabadoras USB o tarjetas de memoria únicamente"), 12, 28, 316, 32)
        ->setWordWrap(true);
    checkBaseline = new QCheckBox(text("Eliminar movimiento de línea de base"), this);
    checkBaseline->setGeometry(20, 70, 300, 20);
    checkFilter = new QCheckBox(text("Filtrar señal"), this);
    checkFilter->setGeometry(20, 96, 300, 20);
    rbNotch50hz = new QRadioButton(text("50 Hz"), this);
    rbNotch50hz->setGeometry(44, 120, 200, 20);
    rbNotch60hz = new QRadioButton(text("60 Hz"), this);
    rbNotch60hz->setGeometry(44, 142, 200, 20);
    rbLowpass35hz = new QRadioButton(text("< 35 Hz"), this);
    rbLowpass35hz->setGeometry(44, 164, 200, 20);
    QLabel* note = holter::addLabel(this, text("NOTA: Los cambios tomarán efecto la próxima vez que abra un estudio."), 12,
                                    194, 316, 34);
    note->setWordWrap(true);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(160, 238, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(248, 238, 80, 28);
    btCancel->setAutoDefault(false);

    // Also when the dialog itself sets the box.
    connectGuarded(checkFilter, &QCheckBox::toggled, &TFormFilterConfig::checkFilterClick);
    connectGuarded(btOK, &QPushButton::clicked, &TFormFilterConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormFilterConfig::btCancelClick);
    checkFilterClick();
}

int TFormFilterConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormFilterConfig::FormShow()
{
    checkBaseline->setChecked(database->getConfig("filter/baseline") == "yes");
    const std::string noise = database->getConfig("filter/noise");
    checkFilter->setChecked(true);
    if (noise == "notch50hz")
        rbNotch50hz->setChecked(true);
    else if (noise == "notch60hz")
        rbNotch60hz->setChecked(true);
    else if (noise == "lowpass35hz")
        rbLowpass35hz->setChecked(true);
    else
        checkFilter->setChecked(false); // the radio buttons keep their last state
    checkFilterClick();
}

void TFormFilterConfig::checkFilterClick()
{
    const bool on = checkFilter->isChecked();
    for (QRadioButton* rb : {rbNotch50hz, rbNotch60hz, rbLowpass35hz})
        rb->setEnabled(on);
}

void TFormFilterConfig::btOKClick()
{
    std::string noise = "no";
    if (checkFilter->isChecked()) {
        if (rbNotch50hz->isChecked())
            noise = "notch50hz";
        else if (rbNotch60hz->isChecked())
            noise = "notch60hz";
        else if (rbLowpass35hz->isChecked())
            noise = "lowpass35hz";
        else {
            holter::userMessages().showMessage(this, text("Debe seleccionar un tipo de filtro"));
            return;
        }
    }
    database->setConfig("filter/baseline", checkBaseline->isChecked() ? "yes" : "no");
    database->setConfig("filter/noise", noise);
    done(mrOk);
}

void TFormFilterConfig::btCancelClick()
{
    done(mrCancel);
}
