#pragma once
// Asks whether to erase the recorder and, on Sí, erases it over the link
// configured at that moment. Results: 6 after Sí whatever the outcome, 7
// after No, Esc or the close box, or when no link is configured (told
// without asking). The erase blocks the dialog while it runs.
#include "recorders/ui/recorderLinkDialog.h"

class QLabel;
class QPushButton;

class TFormClearRecorder : public TRecorderLinkDialog {
    Q_OBJECT
public:
    explicit TFormClearRecorder(THolterDatabase* database, QWidget* parent = nullptr);

    // Esc and the close box answer No: Yes destroys the recording.
    void reject() override;

    QLabel* Label1;
    QLabel* labelDevice;
    QPushButton* btYes;
    QPushButton* btNo;

private:
    // Names the configured link; with none, says so and asks nothing.
    bool FormShow() override;
    void btYesClick();
    void btNoClick();
};
