#include "report/ui/fReportDataEditor.h"

#include "model/holterReportData.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <string_view>
#include <utility>

const std::array<const char*, 60> reportDataKeys = {
    "HEART_RATE/avgBPMvalue", "HEART_RATE/minBPMvalue", "HEART_RATE/minBPMtimestamp", "HEART_RATE/maxBPMvalue",
    "HEART_RATE/maxBPMtimestamp", "HEART_RATE/totalBeatCount", "ST/STLEVEL_AVG(0)", "ST/STLEVEL_AVG(1)",
    "ST/STLEVEL_AVG(2)", "PVC/TotalCount", "PVC/PairCount", "PVC/RunCount", "PVC/MaxRunValue",
    "PVC/MaxRunTimestamp", "PVC/BigeminyCount", "PVC/TrigeminyCount", "PSVC/TotalCount", "PSVC/PairCount",
    "PSVC/RunCount", "PSVC/MaxRunValue", "PSVC/MaxRunTimestamp", "ARRHYTHMIA/BRADY_COUNT", "PAUSE/PAUSE_COUNT",
    "HRV/SDNN", "HRV/SDNN_IDX", "HRV/SDANN_IDX", "HRV/RMSSD", "HRV/PNN50", "HRV/HRV_INDEX", "HRV/TINN_INDEX",
    "HRV/SDNN_AWAKE", "HRV/RMSSD_AWAKE", "HRV/PNN50_AWAKE", "HRV/SDNN_ASLEEP", "HRV/RMSSD_ASLEEP",
    "HRV/PNN50_ASLEEP", "HRV/TOTAL_POWER", "HRV/ULF_POWER", "HRV/VLF_POWER", "HRV/LF_POWER", "HRV/HF_POWER",
    "HRV/LF_NORM", "HRV/HF_NORM", "HRV/LF_HF_RATIO", "HRV/TOTAL_POWER_AWAKE", "HRV/ULF_POWER_AWAKE",
    "HRV/VLF_POWER_AWAKE", "HRV/LF_POWER_AWAKE", "HRV/HF_POWER_AWAKE", "HRV/LF_NORM_AWAKE", "HRV/HF_NORM_AWAKE",
    "HRV/LF_HF_RATIO_AWAKE", "HRV/TOTAL_POWER_ASLEEP", "HRV/ULF_POWER_ASLEEP", "HRV/VLF_POWER_ASLEEP",
    "HRV/LF_POWER_ASLEEP", "HRV/HF_POWER_ASLEEP", "HRV/LF_NORM_ASLEEP", "HRV/HF_NORM_ASLEEP",
    "HRV/LF_HF_RATIO_ASLEEP",
};

using holter::i18n::textId;

namespace {

// The Spanish label of each key (the message id of its translation), whole
// texts so that each translates as one.
const std::pair<const char*, const char*> kLabels[] = {
    {"HEART_RATE/avgBPMvalue", textId("Frecuencia cardíaca promedio 24 hs.")},
    {"HEART_RATE/minBPMvalue", textId("Mínima frecuencia cardíaca 24 hs.")},
    {"HEART_RATE/minBPMtimestamp", textId("Instante de mínima frecuencia cardíaca 24 hs.")},
    {"HEART_RATE/maxBPMvalue", textId("Máxima frecuencia cardíaca 24 hs.")},
    {"HEART_RATE/maxBPMtimestamp", textId("Instante de máxima frecuencia cardíaca 24 hs.")},
    {"HEART_RATE/totalBeatCount", textId("Cantidad total de latidos")},
    {"ST/STLEVEL_AVG(0)", textId("Nivel ST promedio (canal 1)")},
    {"ST/STLEVEL_AVG(1)", textId("Nivel ST promedio (canal 2)")},
    {"ST/STLEVEL_AVG(2)", textId("Nivel ST promedio (canal 3)")},
    {"PVC/TotalCount", textId("Cantidad total de latidos ventriculares")},
    {"PVC/PairCount", textId("Cantidad total de pares ventriculares")},
    {"PVC/RunCount", textId("Cantidad total de taquicardias ventriculares")},
    {"PVC/MaxRunValue", textId("Taquicardia ventricular más extensa - cantidad de latidos")},
    {"PVC/MaxRunTimestamp", textId("Taquicardia ventricular más extensa - instante de ocurrencia")},
    {"PVC/BigeminyCount", textId("Cantidad total de bigeminismos")},
    {"PVC/TrigeminyCount", textId("Cantidad total de trigeminismos")},
    {"PSVC/TotalCount", textId("Cantidad total de latidos supraventriculares")},
    {"PSVC/PairCount", textId("Cantidad total de pares supraventriculares")},
    {"PSVC/RunCount", textId("Cantidad total de taquicardias supraventriculares")},
    {"PSVC/MaxRunValue", textId("Taquicardia supraventricular más extensa - cantidad de latidos")},
    {"PSVC/MaxRunTimestamp", textId("Taquicardia supraventricular más extensa - instante de ocurrencia")},
    {"ARRHYTHMIA/BRADY_COUNT", textId("Cantidad total de bradicardias")},
    {"PAUSE/PAUSE_COUNT", textId("Cantidad total de pausas")},
    {"HRV/SDNN", textId("SDNN 24 hs.")},
    {"HRV/SDNN_IDX", textId("SDNN index 24 hs.")},
    {"HRV/SDANN_IDX", textId("SDANN index 24 hs.")},
    {"HRV/RMSSD", textId("RMSSD 24 hs.")},
    {"HRV/PNN50", textId("PNN50 24 hs.")},
    {"HRV/HRV_INDEX", textId("HRV index")},
    {"HRV/TINN_INDEX", textId("TINN index")},
    {"HRV/SDNN_AWAKE", textId("SDNN vigilia")},
    {"HRV/RMSSD_AWAKE", textId("RMSSD vigilia")},
    {"HRV/PNN50_AWAKE", textId("PNN50 vigilia")},
    {"HRV/SDNN_ASLEEP", textId("SDNN sueño")},
    {"HRV/RMSSD_ASLEEP", textId("RMSSD sueño")},
    {"HRV/PNN50_ASLEEP", textId("PNN50 sueño")},
    {"HRV/TOTAL_POWER", textId("Potencia total 24 hs.")},
    {"HRV/ULF_POWER", textId("Potencia ULF 24 hs.")},
    {"HRV/VLF_POWER", textId("Potencia VLF 24 hs.")},
    {"HRV/LF_POWER", textId("Potencia LF 24 hs.")},
    {"HRV/HF_POWER", textId("Potencia HF 24 hs.")},
    {"HRV/LF_NORM", textId("LF normalizado 24 hs.")},
    {"HRV/HF_NORM", textId("HF normalizado 24 hs.")},
    {"HRV/LF_HF_RATIO", textId("Razón LF/HF 24 hs.")},
    {"HRV/TOTAL_POWER_AWAKE", textId("Potencia total vigilia")},
    {"HRV/ULF_POWER_AWAKE", textId("Potencia ULF vigilia")},
    {"HRV/VLF_POWER_AWAKE", textId("Potencia VLF vigilia")},
    {"HRV/LF_POWER_AWAKE", textId("Potencia LF vigilia")},
    {"HRV/HF_POWER_AWAKE", textId("Potencia HF vigilia")},
    {"HRV/LF_NORM_AWAKE", textId("LF normalizado vigilia")},
    {"HRV/HF_NORM_AWAKE", textId("HF normalizado vigilia")},
    {"HRV/LF_HF_RATIO_AWAKE", textId("Razón LF/HF vigilia")},
    {"HRV/TOTAL_POWER_ASLEEP", textId("Potencia total sueño")},
    {"HRV/ULF_POWER_ASLEEP", textId("Potencia ULF sueño")},
    {"HRV/VLF_POWER_ASLEEP", textId("Potencia VLF sueño")},
    {"HRV/LF_POWER_ASLEEP", textId("Potencia LF sueño")},
    {"HRV/HF_POWER_ASLEEP", textId("Potencia HF sueño")},
    {"HRV/LF_NORM_ASLEEP", textId("LF normalizado sueño")},
    {"HRV/HF_NORM_ASLEEP", textId("HF normalizado sueño")},
    {"HRV/LF_HF_RATIO_ASLEEP", textId("Razón LF/HF sueño")},
};

std::string spanishLabel(std::string_view key)
{
    for (const auto& [k, label] : kLabels)
        if (key == k)
            return label;
    return std::string(key);
}

// The channel a key is of ("ST/STLEVEL_AVG(2)": 2), -1 for the others.
int channelOf(std::string_view key)
{
    const auto open = key.rfind('(');
    if (open == std::string_view::npos || key.size() != open + 3 || key.back() != ')')
        return -1;
    const char digit = key[open + 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

std::map<std::string, QString> translatedLabels()
{
    std::map<std::string, QString> labels;
    for (const char* key : reportDataKeys)
        labels[key] = QString::fromStdString(holter::i18n::tr(spanishLabel(key).c_str()));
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
    keys.clear();
    dataGrid->setRowCount(0);
    int row = 0;
    for (const char* key : reportDataKeys) {
        if (channelOf(key) >= channelCount)
            continue;
        keys.append(QString::fromLatin1(key));
        dataGrid->setRowCount(row + 1);
        auto* label = new QTableWidgetItem(labels.at(key));
        // The label column is the fixed one: shown, never edited or selected.
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(dataGrid->palette().button());
        // Long labels are cut at the column's width; the tip shows them whole.
        label->setToolTip(label->text());
        dataGrid->setItem(row, 0, label);
        const std::string value = reportData.hasUserData(key) ? reportData.getUserData(key) : std::string();
        dataGrid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
        ++row;
    }
    dataGrid->setCurrentCell(0, 1);
}

void TFormReportDataEditor::btOKClick()
{
    // A cell still being typed in holds its text in the editor.
    if (QWidget* editor = dataGrid->focusWidget(); editor && editor != dataGrid)
        dataGrid->setFocus();
    for (int i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i].toStdString();
        const QTableWidgetItem* cell = dataGrid->item(i, 1);
        const std::string value = holter::text::trim(cell ? cell->text().toStdString() : std::string());
        if (!value.empty())
            reportData.setUserData(key, value);
        else
            reportData.removeUserData(key);
    }
    reportData.save();
    done(mrOk);
}
