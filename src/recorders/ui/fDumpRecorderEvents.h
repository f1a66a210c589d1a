#pragma once
// Asks whether to download the patient's event marks from the configured
// recorder (USB or memory card) and adds them to a study's events, then
// saves its event list. Results: 6 after a download; 7 when it failed (one
// box said why), the user declines (No, Esc, the close box) or no link is
// configured (told without asking).
#include "recorders/ui/recorderLinkDialog.h"

class QLabel;
class QPushButton;
class IRecorderKind;
class THolterStudy;

class TFormDumpRecorderEvents : public TRecorderLinkDialog {
    Q_OBJECT
public:
    // The study is not owned.
    explicit TFormDumpRecorderEvents(THolterDatabase* database, THolterStudy* study = nullptr,
                                     QWidget* parent = nullptr);
    void reject() override;

    QLabel* labelQuestion;
    QLabel* labelDevice;
    QPushButton* btYes;
    QPushButton* btNo;

private:
    // Throws DialogError, before the dialog opens, without a study; with
    // no link configured, says so and asks nothing.
    bool FormShow() override;
    void btYesClick();
    void btNoClick();
    // The recorder's marks added and saved; false when its table could not
    // be read or it threw (the thrown text in `reason`).
    bool download(const IRecorderKind& kind, QString& reason);

    THolterStudy* study;
};
