#pragma once
// The display filters of the ECG: baseline removal and one noise filter,
// stored as "filter/baseline" and "filter/noise". OK checks the choice
// before it writes either key.
#include "platform/ui/holterDialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

class TFormFilterConfig : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormFilterConfig(QWidget* parent = nullptr);

    int exec() override;

    QCheckBox* checkBaseline;
    QCheckBox* checkFilter;
    QRadioButton* rbNotch50hz;
    QRadioButton* rbNotch60hz;
    QRadioButton* rbLowpass35hz;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void checkFilterClick();
    void btOKClick();
    void btCancelClick();
};

extern TFormFilterConfig* FormFilterConfig;
