#pragma once
// The display filters of the ECG: baseline removal and one noise filter,
// stored as "filter/baseline" and "filter/noise". OK checks the choice
// before it writes either key.
#include "platform/ui/holterDialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class THolterDatabase;

class TFormFilterConfig : public THolterDialog {
    Q_OBJECT
public:
    // Reads and stores its settings in the database, which is not owned.
    explicit TFormFilterConfig(THolterDatabase* database, QWidget* parent = nullptr);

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
    THolterDatabase* database;
};
