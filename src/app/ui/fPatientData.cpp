#include "app/ui/fPatientData.h"

#include "app/studyDataEdit.h"
#include "platform/i18n.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QLineEdit>
#include <QPushButton>


namespace {

struct InputSpec {
    const char* name;
    const char* caption;
    std::string PatientData::*member;
    int width; // of the record field, its terminator included
};

const InputSpec kInputs[11] = {
    {"edName", holter::i18n::textId("Nombre"), &PatientData::name, 50},
    {"edSurname", holter::i18n::textId("Apellido"), &PatientData::surname, 50},
    {"edGender", holter::i18n::textId("Sexo"), &PatientData::gender, 10},
    {"edBirthDate", holter::i18n::textId("Fecha de nacimiento"), &PatientData::birthDate, 16},
    {"edPersonID", holter::i18n::textId("DNI/otro"), &PatientData::personID, 50},
    {"edHospitalID", holter::i18n::textId("Historia Clínica"), &PatientData::hospitalID, 50},
    {"edSocialSecurity", holter::i18n::textId("Obra social"), &PatientData::socialSecurity, 50},
    {"edAddress", holter::i18n::textId("Dirección"), &PatientData::address, 50},
    {"edCity", holter::i18n::textId("Localidad"), &PatientData::city, 50},
    {"edState", holter::i18n::textId("Provincia"), &PatientData::state, 50},
    {"edPhoneNumber", holter::i18n::textId("Teléfono"), &PatientData::phoneNumber, 50},
};

} // namespace

TFormPatientData::TFormPatientData(QWidget* parent) : THolterDialog(parent)
{
    setObjectName(QStringLiteral("FormPatientData"));
    setWindowTitle(text("Datos del paciente"));
    setFixedSize(400, 366);

    QLineEdit** edits[11] = {&edName,      &edSurname,        &edGender,  &edBirthDate, &edPersonID, &edHospitalID,
                             &edSocialSecurity, &edAddress, &edCity, &edState,     &edPhoneNumber};
    for (int i = 0; i < 11; ++i) {
        const InputSpec& spec = kInputs[i];
        const int y = 12 + i * 28;
        holter::addLabel(this, text(spec.caption), 12, y + 3, 130, 16);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(spec.name));
        edit->setGeometry(148, y, 240, 22);
        // Room for the terminator of the stored field.
        edit->setMaxLength(spec.width - 1);
        *edits[i] = edit;
        inputs[i] = {edit, spec.member};
    }

    holter::bevel(this, 12, 320, 376);
    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(222, 330, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(308, 330, 80, 28);
    btCancel->setAutoDefault(false);
    connectGuarded(btOK, &QPushButton::clicked, &TFormPatientData::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormPatientData::btCancelClick);
}

int TFormPatientData::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormPatientData::FormShow()
{
    for (const Input& in : inputs)
        in.edit->setText(newPatient ? QString() : QString::fromStdString(patient.*in.member));
    shownBirthDate = edBirthDate->text();
    edName->setFocus();
}

void TFormPatientData::btOKClick()
{
    if (!holter::acceptableBirthDate(edBirthDate->text(), shownBirthDate)) {
        holter::userMessages().showMessage(this, holter::invalidBirthDateMessage());
        edBirthDate->setFocus();
        return;
    }
    for (const Input& in : inputs)
        patient.*in.member = in.edit->text().toStdString();
    done(mrOk);
}

void TFormPatientData::btCancelClick()
{
    done(mrCancel);
}
