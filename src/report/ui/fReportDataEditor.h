#pragma once
// The report values the user types in place of the computed ones: 60 rows of
// label and value (59 for a two-channel study). A value is stored trimmed as the study's user value under
// the row's key; a blank cell removes it, so the computed value prints again.
// Results: 1 OK (stored and saved), 2 Cancel (nothing touched).
#include "platform/ui/holterDialog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <string>

class QPushButton;
class QTableWidget;
class THolterReportData;

// The keys in row order (the report's variable names).
extern const std::array<const char*, 60> reportDataKeys;

class TFormReportDataEditor : public THolterDialog {
    Q_OBJECT
public:
    // Edits `data` (not owned). The rows of a channel beyond the study's
    // `channelCount` are not shown (their stored values stay as they are).
    TFormReportDataEditor(QWidget* parent, THolterReportData& data, int channelCount);

    // Fills the grid first.
    int exec() override;

    void FormShow();

    QTableWidget* dataGrid;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void btOKClick();

    THolterReportData& reportData;
    const int channelCount;
    QStringList keys;
    // The label of each key, in the interface language of the dialog's
    // creation, kept for its life.
    const std::map<std::string, QString> labels;
};
