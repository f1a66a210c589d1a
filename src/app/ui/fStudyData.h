#pragma once
// The data of one study as the user types or chooses it: the patient, the
// patient's age, weight and height, the institution and doctors, the
// treatment, indication and comments, and the recording start; with where
// the recording came from, its length and the battery. New-study mode
// starts empty, edit mode shows `studyData`. Results: 1 Aceptar (after the
// checks, with `studyData` filled), 2 Cancelar (`studyData` unchanged).
#include "model/studyData.h"
#include "platform/ui/holterDialog.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFormPatientData;
class TFormPatientList;
class THolterDatabase;

class TFormStudyData : public THolterDialog {
    Q_OBJECT
public:
    // The patient dialogs its buttons open, reached when one is pressed.
    struct PatientDialogs {
        std::function<TFormPatientList&()> list;
        std::function<TFormPatientData&()> data;
    };

    // Neither the database nor the patient dialogs are owned.
    TFormStudyData(THolterDatabase* database, PatientDialogs patients, QWidget* parent = nullptr);

    bool newStudy = true;
    StudyData studyData;
    // The patient chosen in the dialog; 0 for none.
    int patientId = 0;
    // The recording start shown in new-study mode.
    QDateTime recordingStart;
    QString recordingSource;
    QString recordingLength;
    // Shown beside the length for an existing study; empty for none.
    QString analysedSpan;
    QString batteryLoad;
    // Stores a confirmed record before the dialog closes; none in new-study
    // mode. An error it raises is shown and keeps the dialog open with what
    // was typed, `studyData` unchanged.
    std::function<void(const StudyData&)> store;

    int exec() override;

    QLabel* lbPatientName;
    QLabel* lbPatientNumber;
    QLineEdit* edPatientAge;
    QLineEdit* edPatientWeight;
    QLineEdit* edPatientHeight;
    QPushButton* btNewPatient;
    QPushButton* btFindPatient;
    QLabel* lbRecordingSource;
    QLabel* lbRecordingLength;
    QLabel* lbAnalysedSpan;
    QLabel* lbRecordingBattery;
    QLineEdit* edRecordingDateTime;
    QLineEdit* edInstitutionName;
    QLineEdit* edDoctorName;
    QLineEdit* edReferringDoctorName;
    QPlainTextEdit* memoIndication;
    QPlainTextEdit* memoTreatment;
    QPlainTextEdit* memoComments;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    // The patient first, then the date-time; on success the record is
    // filled from the inputs and stored.
    bool validate() override;

private:
    void FormShow();
    void btFindPatientClick();
    void btNewPatientClick();
    void setText(int field, const QString& value);
    QString textOf(int field) const;
    // A memo holds no more than its field takes.
    void limitMemo(QPlainTextEdit* memo, int maxChars);

    // What the date-time input showed, to tell an untouched one.
    QString shownDateTimeText;
    QDateTime shownDateTime;
    THolterDatabase* database;
    PatientDialogs patients;
};
