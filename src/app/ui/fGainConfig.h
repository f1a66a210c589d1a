#pragma once
// The gain of new studies (the recorder's own or the user's) and the gain of
// the active study, handed in when the dialog is made and read back from
// `studyGain`.
// OK checks both gains before it writes anything.
#include "platform/ui/holterDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class THolterDatabase;

class TFormGainConfig : public THolterDialog {
    Q_OBJECT
public:
    // Reads and stores its settings in the database, which is not owned.
    // `studyGain`: the active study's gain, 0 without one.
    TFormGainConfig(THolterDatabase* database, double studyGain, QWidget* parent = nullptr);

    int exec() override;

    // mV, the study's signal spanning -studyGain .. +studyGain; 0 when no
    // study is active. Replaced on OK.
    double studyGain;

    QRadioButton* rbDeviceGain;
    QRadioButton* rbUserGain;
    QLineEdit* edDefaultGain;
    QLabel* lbDefaultGainSign;
    QLabel* lbDefaultGainUnits;
    QGroupBox* lbCurrGain;
    QLineEdit* edCurrGain;
    QLabel* lbCurrGainSign;
    QLabel* lbCurrGainUnits;
    QLabel* lbCurrGainHint;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void enableDefaultGain(bool enable);
    void enableCurrentGain(bool enable);
    void rbDeviceGainClick();
    void rbUserGainClick();
    void btOKClick();
    void btCancelClick();
    THolterDatabase* database;
};
