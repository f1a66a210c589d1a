#pragma once
// One colour per basic beat type, chosen through the colour picker and
// stored under "colorCode/" and the type's label on OK.
#include "app/colorCodes.h"
#include "platform/ui/holterDialog.h"

#include <vector>

class QListWidget;
class QPushButton;
class THolterDatabase;

class TFormColorCodeConfig : public THolterDialog {
    Q_OBJECT
public:
    // Reads and stores its settings in the database, which is not owned.
    explicit TFormColorCodeConfig(THolterDatabase* database, QWidget* parent = nullptr);

    int exec() override;

    // Indexed by basic type code, as the list's rows.
    std::vector<holter::ColorCode> colors;

    QListWidget* listColors;
    QPushButton* btChangeColor;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void showColors();
    void btChangeColorClick();
    void btOKClick();
    THolterDatabase* database;
};
