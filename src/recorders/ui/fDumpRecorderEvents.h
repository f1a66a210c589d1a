#pragma once
// Asks whether to download the patient's event marks from the configured
// recorder (USB or memory card) and adds them to a study's events, then
// saves its event list. Results: 6 after a download; 7 when it failed (one
// box said why) or the user declines (No, Esc, the close box).
#include "platform/ui/holterDialog.h"

class QLabel;
class QPushButton;
class THolterDatabase;
class THolterStudy;

class TFormDumpRecorderEvents : public THolterDialog {
    Q_OBJECT
public:
    // Neither is owned. The database is null when the workstation could
    // not make one, and showing the dialog then throws DialogError.
    explicit TFormDumpRecorderEvents(THolterDatabase* database, THolterStudy* study = nullptr,
                                     QWidget* parent = nullptr);
    // Throws DialogError, before the dialog opens, without a study.
    int exec() override;
    void reject() override;

    QLabel* labelQuestion;
    QLabel* labelDevice;
    QPushButton* btYes;
    QPushButton* btNo;

private:
    void FormShow();
    void btYesClick();
    void btNoClick();
    // The marks of the device (made from `args`) added and saved; false when
    // its table could not be read or it threw (the thrown text shown already).
    template <class Device, class... Args>
    bool download(QString& reason, const Args&... args);

    THolterStudy* study;
    THolterDatabase* database;
};
