#pragma once
// The new-subclass dialog: a basic type and a subtype name, which together
// make a label the class view offers from then on. Created once and reused;
// it keeps its last answer.
#include "platform/ui/holterDialog.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormCreateBeatSubclass : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormCreateBeatSubclass(QWidget* parent = nullptr);

    // The answer of the last OK.
    int typeCode = 0;
    QString subtype;

    QLabel* lbType;
    QComboBox* cbType;
    QLabel* lbSubtype;
    QLineEdit* edSubtype;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool validate() override;

private:
    void FormShow();
};
