#pragma once
// Asks the technician to attach the recorder and names the configured link.
// Results: 1 Aceptar, 2 Cancelar.
#include "platform/ui/holterDialog.h"

class QLabel;
class QPushButton;
class THolterDatabase;

class TFormConnectRecorder : public THolterDialog {
    Q_OBJECT
public:
    // The database is not owned; null when the workstation could not make
    // one, and showing the dialog then throws DialogError.
    explicit TFormConnectRecorder(THolterDatabase* database, QWidget* parent = nullptr);

    // Reads the stored link first; says so when none is configured.
    int exec() override;

    QLabel* labelDevice;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();

    THolterDatabase* database;
};
