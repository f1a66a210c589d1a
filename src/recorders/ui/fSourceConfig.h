#pragma once
// The recorder link setting: USB, memory card, or parallel port LPT1/LPT2,
// stored under "adquisition/source". Results: 1 after a value was stored,
// 2 after Cancelar (nothing written).
#include "platform/ui/holterDialog.h"
#include "recorders/recorderKind.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class THolterDatabase;

class TFormSourceConfig : public THolterDialog {
    Q_OBJECT
public:
    // The database is not owned; null when the workstation could not make
    // one, and showing the dialog then throws DialogError.
    explicit TFormSourceConfig(THolterDatabase* database, QWidget* parent = nullptr);

    // Shows the stored link first.
    int exec() override;

    // The radio button of a choice; null for none. Every button of
    // kRecorderButtons has one, or the dialog is not made.
    QRadioButton* buttonOf(TRecorderButton button) const;

    QRadioButton* rbUSBPort;
    QRadioButton* rbMemoryCard;
    QRadioButton* rbLPTPort;
    QComboBox* cbLPTPort;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void rbUSBPortClick();
    void rbMemoryCardClick();
    void rbLPTPortClick();
    void btOKClick();
    void btCancelClick();

    THolterDatabase* database;
};
