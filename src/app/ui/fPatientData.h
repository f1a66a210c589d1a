#pragma once
// One patient's record, shown and typed; whoever shows the dialog stores
// it. Only a birth date typed anew is checked. Results: 1 Aceptar, 2
// Cancelar.
#include "model/patientData.h"
#include "platform/ui/holterDialog.h"

#include <array>

class QLineEdit;
class QPushButton;

class TFormPatientData : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormPatientData(QWidget* parent = nullptr);

    // Set by the caller: empty inputs, or those of `patient`.
    bool newPatient = true;
    // After Aceptar: the eleven texts typed; its number is left as it was.
    PatientData patient;

    int exec() override;

    QLineEdit* edName;
    QLineEdit* edSurname;
    QLineEdit* edGender;
    QLineEdit* edBirthDate;
    QLineEdit* edPersonID;
    QLineEdit* edHospitalID;
    QLineEdit* edSocialSecurity;
    QLineEdit* edAddress;
    QLineEdit* edCity;
    QLineEdit* edState;
    QLineEdit* edPhoneNumber;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void btOKClick();
    void btCancelClick();

    // The inputs in tab order, each with its field.
    struct Input {
        QLineEdit* edit;
        std::string PatientData::*member;
    };
    std::array<Input, 11> inputs;
    // The birth date as shown: kept as it is when left unchanged.
    QString shownBirthDate;
};
