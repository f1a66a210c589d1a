#pragma once
// Asks the technician to attach the recorder and names the configured link.
// Results: 1 Aceptar, 2 Cancelar.
#include "platform/ui/holterDialog.h"

class QLabel;
class QPushButton;

class TFormConnectRecorder : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormConnectRecorder(QWidget* parent = nullptr);

    // Reads the stored link first; says so when none is configured.
    int exec() override;

    QLabel* labelDevice;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
};
