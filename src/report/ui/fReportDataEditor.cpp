/*
 * Shows a two-column grid of figure labels and the user's typed values, and writes the edits back
 * to THolterReportData. The labels are translated once, when the dialog is built. exec() refills
 * the grid through FormShow() on every showing and records in keys the data key of each row shown,
 * so btOKClick can map grid row i back to its key. On OK, each trimmed cell either sets or removes
 * a user value, and then the data is saved. If the save fails, every touched key goes back to its
 * earlier state and the error is rethrown.
 */
#include "report/ui/fReportDataEditor.h"

#include "model/holterReportData.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"
#include "report/reportFigures.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// FormShow looks labels up with at(), so every key it shows must be present; both come from
// reportDataRows(), so they match.
std::map<std::string, QString> translatedLabels()
{
    std::map<std::string, QString> labels;
    for (const holter::TReportDataRow& row : holter::reportDataRows())
        labels[row.key] = QString::fromStdString(holter::i18n::tr(row.label));
    return labels;
}

} // namespace

TFormReportDataEditor::TFormReportDataEditor(QWidget* parent, THolterReportData& data, int channelCount_)
    : THolterDialog(parent), reportData(data), channelCount(channelCount_), labels(translatedLabels())
{
    setWindowTitle(text("Modificación de datos del informe"));
    setFixedSize(460, 500);

    auto* label2 =
        new QLabel(text("Puede ingresar cualquier texto o valor en aquellos campos que desea modificar."), this);
    label2->setWordWrap(true);
    label2->setGeometry(12, 6, 436, 34);
    auto* label1 =
        new QLabel(text("Para utilizar el valor original obtenido por la aplicación deje el campo en blanco."), this);
    label1->setWordWrap(true);
    label1->setGeometry(12, 42, 436, 34);

    // The grid starts with no rows; FormShow adds one row per figure shown.
    dataGrid = new QTableWidget(0, 2, this);
    dataGrid->setGeometry(12, 82, 436, 370);
    dataGrid->horizontalHeader()->hide();
    dataGrid->verticalHeader()->hide();
    dataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dataGrid->verticalHeader()->setDefaultSectionSize(18);
    dataGrid->setColumnWidth(0, 300);
    dataGrid->setColumnWidth(1, 100);
    dataGrid->setShowGrid(true);
    dataGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    dataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any trigger opens the value cell for typing; the label cells cannot be edited because their
    // flags leave out ItemIsEditable.
    dataGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(278, 462, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(368, 462, 80, 28);
    btCancel->setAutoDefault(false);

    connectGuarded(btOK, &QPushButton::clicked, &TFormReportDataEditor::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormReportDataEditor::reject);

}

int TFormReportDataEditor::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormReportDataEditor::FormShow()
{
    // Cleared first, so a second exec of the same dialog rebuilds the rows instead of appending to
    // those of the first showing.
    keys.clear();
    dataGrid->setRowCount(0);
    int row = 0;
    for (const holter::TReportDataRow& r : holter::reportDataRows()) {
        // A row with channel -1 always passes; on a two-channel study the channel 2 rows drop out,
        // and since btOKClick walks only keys, their stored values are never touched.
        if (r.channel >= channelCount)
            continue;
        const std::string& key = r.key;
        // keys and the grid rows grow together, so keys[i] is always the key of grid row i.
        keys.append(QString::fromStdString(key));
        dataGrid->setRowCount(row + 1);
        auto* label = new QTableWidgetItem(labels.at(key));
        // The label column is the fixed one: shown, never edited or selected.
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(dataGrid->palette().button());
        // Long labels are cut at the column's width; the tip shows them whole.
        label->setToolTip(label->text());
        dataGrid->setItem(row, 0, label);
        // A key without a user value shows an empty cell, which is what keeps the computed value
        // printing.
        const std::string value = reportData.hasUserData(key) ? reportData.getUserData(key) : std::string();
        dataGrid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
        ++row;
    }
    // Puts the cursor on the first value cell, so typing starts there.
    dataGrid->setCurrentCell(0, 1);
}

void TFormReportDataEditor::btOKClick()
{
    // A cell still being typed in holds its text in the editor.
    if (QWidget* editor = dataGrid->focusWidget(); editor && editor != dataGrid)
        dataGrid->setFocus();
    // Sets a value or removes the key; the same lambda applies the edits and also rolls them back.
    auto put = [this](const std::string& key, const std::optional<std::string>& value) {
        if (value)
            reportData.setUserData(key, *value);
        else
            reportData.removeUserData(key);
    };
    // Holds each key's earlier value, nullopt when it had none, so a rollback removes a key the
    // user added rather than leaving it stored empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> stored;
    for (int i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i].toStdString();
        const QTableWidgetItem* cell = dataGrid->item(i, 1);
        // A missing cell reads as empty; trimming turns "  72 " into "72" and makes a cell of
        // blanks remove the value, just as an empty one does.
        const std::string value = holter::text::trim(cell ? cell->text().toStdString() : std::string());
        stored.emplace_back(key, reportData.hasUserData(key) ? std::optional(reportData.getUserData(key))
                                                              : std::nullopt);
        put(key, value.empty() ? std::nullopt : std::optional(value));
    }
    // What the disk refused is taken back: the report prints what is stored,
    // and a later save of the study's report data does not store values the
    // user then cancelled.
    try {
        reportData.save();
    } catch (...) {
        // Restored newest first, so if a key were recorded twice, its earliest saved value would
        // be the one left.
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            put(it->first, it->second);
        // The rethrow skips done(), so the dialog stays open and the caller's handler reports the
        // error.
        throw;
    }
    done(mrOk);
}
