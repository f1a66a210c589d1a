#pragma once
// The event editor: one user event typed and checked, shared by the ECG
// strip and the events view. The caller fills every public field, runs
// exec() and reads them back when it answers OK.
#include "platform/ui/holterDialog.h"

#include <QString>

class QCheckBox;
class QLineEdit;

class TFormEventEditor : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormEventEditor(QWidget* parent = nullptr);

    double recordingStart = 0; // days since 1899-12-30
    int recordingLength = 0;   // s
    double eventStart = 0;     // days since 1899-12-30
    int eventLength = 0;       // s
    QString description;
    bool showInReport = false;

    QLineEdit* edDescription;
    QLineEdit* edStartTime;
    QLineEdit* edLength;
    QCheckBox* checkReport;

protected:
    void showEvent(QShowEvent* event) override;
    bool validate() override;

private:
    void refuse(QLineEdit* field, const QString& message);
};
