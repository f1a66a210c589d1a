#pragma once
// Asks the technician to attach the recorder and names the configured link.
// Results: 1 Aceptar, 2 Cancelar.
#include "recorders/ui/recorderLinkDialog.h"

class QLabel;
class QPushButton;

class TFormConnectRecorder : public TRecorderLinkDialog {
    Q_OBJECT
public:
    explicit TFormConnectRecorder(THolterDatabase* database, QWidget* parent = nullptr);

    QLabel* labelDevice;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    // Reads the stored link; says so when none is configured.
    bool FormShow() override;
};
