#pragma once
// The new-subclass dialog: a basic type and a subtype name, which together
// make a label the class view offers from then on.
#include "platform/ui/holterDialog.h"

#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The answer: a basic type's code and the subtype's name, trimmed.
struct TBeatSubclass {
    int typeCode = 0;
    QString subtype;
};

class TFormCreateBeatSubclass : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormCreateBeatSubclass(QWidget* parent);

    // Shows the dialog modally: the subclass after OK, none after Cancel.
    std::optional<TBeatSubclass> ask();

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

    TBeatSubclass answer;
};
