#pragma once
// The report values the user types in place of the computed ones: a row of
// label and value for each figure the figure table offers to the editor
// (60, 59 for a two-channel study). A value is stored trimmed as the
// study's user value under the figure's data key; a blank cell removes it,
// so the computed value prints again.
// Results: 1 OK (stored and saved), 2 Cancel (nothing touched).
#include "platform/ui/holterDialog.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

class QPushButton;
class QTableWidget;
class THolterReportData;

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
