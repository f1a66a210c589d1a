#pragma once
// The nine analysis parameters, stored as configuration keys and taken by
// the analyses the next time a study is opened. OK checks all inputs first
// and writes only when every one passes.
#include "platform/ui/holterDialog.h"

class QLineEdit;
class QPushButton;
class THolterDatabase;

class TFormAnalysisConfig : public THolterDialog {
    Q_OBJECT
public:
    // Reads and stores its settings in the database, which is not owned.
    explicit TFormAnalysisConfig(THolterDatabase* database, QWidget* parent = nullptr);

    int exec() override;

    QLineEdit* editTachyBPM;
    QLineEdit* editBradyBPM;
    QLineEdit* editPause;
    QLineEdit* editSTDepression;
    QLineEdit* editSTElevation;
    QLineEdit* editAwakeStartTime;
    QLineEdit* editAwakeEndTime;
    QLineEdit* editAsleepStartTime;
    QLineEdit* editAsleepEndTime;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void btOKClick();
    void btCancelClick();
    THolterDatabase* database;
};
