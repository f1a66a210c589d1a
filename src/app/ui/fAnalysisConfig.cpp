#include "app/ui/fAnalysisConfig.h"

#include "app/settingsInputs.h"
#include "model/holterDatabase.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kNumberKeys[] = {
    "analysis/arrhythmia/tachycardiaBPMLimit", "analysis/arrhythmia/bradycardiaBPMLimit",
    "analysis/arrhythmia/pauseInterval",       "analysis/ST/depressionLimit",
    "analysis/ST/elevationLimit",
};
const char* const kTimeKeys[] = {
    "analysis/HRV/awakeStartTime", "analysis/HRV/awakeEndTime",
    "analysis/HRV/asleepStartTime", "analysis/HRV/asleepEndTime",
};

// Refuses limits that meet or cross, with both as typed.
QString rateLimitsMessage(const QString& brady, const QString& tachy)
{
    return QString::fromStdString(holter::i18n::fillIn(
        holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                      "El límite de bradicardia (%s bpm) debe ser menor que el de taquicardia (%s bpm)."),
        {brady.trimmed().toStdString(), tachy.trimmed().toStdString()}));
}

// What the masked field shows, its blanks as blanks ("9_:30" is "9 :30").
QString maskedTimeText(const QLineEdit* edit)
{
    QString shown = edit->displayText();
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    return shown;
}

} // namespace

TFormAnalysisConfig::TFormAnalysisConfig(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setObjectName(QStringLiteral("FormAnalysisConfig"));
    setWindowTitle(text("Parámetros de análisis de ECG"));
    setFixedSize(392, 356);

    auto numberRow = [](QWidget* group, int y, const QString& before, const QString& after) {
        holter::addLabel(group, before, 12, y + 3, 170, 16);
        auto* edit = new QLineEdit(group);
        edit->setGeometry(186, y, 64, 22);
        holter::addLabel(group, after, 256, y + 3, 60, 16);
        return edit;
    };
    auto* arrhythmia = new QGroupBox(text("Arritmias"), this);
    arrhythmia->setGeometry(8, 8, 376, 100);
    editTachyBPM = numberRow(arrhythmia, 22, text("Taquicardias: más de "), text("bpm"));
    editBradyBPM = numberRow(arrhythmia, 46, text("Bradicardias: menos de "), text("bpm"));
    editPause = numberRow(arrhythmia, 70, text("Pausas: RR mayor a "), text("seg."));

    auto* st = new QGroupBox(text("Eventos ST"), this);
    st->setGeometry(8, 114, 376, 76);
    editSTDepression = numberRow(st, 22, text("Depresión: mínimo "), text("mm."));
    editSTElevation = numberRow(st, 46, text("Elevación: mínimo "), text("mm."));

    auto timeEdit = [](QWidget* group, int x, int y) {
        auto* edit = new QLineEdit(group);
        edit->setInputMask(QStringLiteral("09:99;_"));
        edit->setGeometry(x, y, 52, 22);
        return edit;
    };
    auto* hrv = new QGroupBox(text("Análisis HRV"), this);
    hrv->setGeometry(8, 196, 376, 76);
    holter::addLabel(hrv, text("Horario vigilia: de"), 12, 25, 150, 16);
    editAwakeStartTime = timeEdit(hrv, 166, 22);
    holter::addLabel(hrv, text("a"), 224, 25, 23, 16);
    editAwakeEndTime = timeEdit(hrv, 248, 22);
    holter::addLabel(hrv, text("Horario sueño: de"), 12, 49, 150, 16);
    editAsleepStartTime = timeEdit(hrv, 166, 46);
    holter::addLabel(hrv, text("a"), 224, 49, 23, 16);
    editAsleepEndTime = timeEdit(hrv, 248, 46);

    auto* note = holter::addLabel(this, text("NOTA: Los cambios tomarán efecto la próxima vez que abra un estudio."), 12,
                                  278, 368, 32);
    note->setWordWrap(true);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(216, 318, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(304, 318, 80, 28);
    btCancel->setAutoDefault(false);
    connectGuarded(btOK, &QPushButton::clicked, &TFormAnalysisConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormAnalysisConfig::btCancelClick);
}

int TFormAnalysisConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormAnalysisConfig::FormShow()
{
    QLineEdit* numbers[] = {editTachyBPM, editBradyBPM, editPause, editSTDepression, editSTElevation};
    QLineEdit* times[] = {editAwakeStartTime, editAwakeEndTime, editAsleepStartTime, editAsleepEndTime};
    for (int i = 0; i < 5; ++i)
        numbers[i]->setText(holter::localDecimalText(QString::fromStdString(database->getConfig(kNumberKeys[i]))));
    for (int i = 0; i < 4; ++i)
        times[i]->setText(QString::fromStdString(database->getConfig(kTimeKeys[i])));
    editTachyBPM->setFocus();
}

void TFormAnalysisConfig::btOKClick()
{
    QLineEdit* numbers[] = {editTachyBPM, editBradyBPM, editPause, editSTDepression, editSTElevation};
    QLineEdit* times[] = {editAwakeStartTime, editAwakeEndTime, editAsleepStartTime, editAsleepEndTime};
    // Every input is checked before any key is written.
    std::vector<std::pair<const char*, std::string>> values;
    for (int i = 0; i < 5; ++i) {
        const auto value = holter::positiveNumberText(numbers[i]->text().toStdString());
        if (!value) {
            holter::userMessages().showMessage(this, text("Debe ingresar un valor numérico positivo."));
            numbers[i]->setFocus();
            return;
        }
        values.emplace_back(kNumberKeys[i], *value);
    }
    // A rate below the bradycardia limit is slow, one above the tachycardia
    // limit fast: limits that meet or cross leave no normal rate.
    if (holter::numtext::leadingDouble(values[1].second) >= holter::numtext::leadingDouble(values[0].second)) {
        holter::userMessages().showMessage(this, rateLimitsMessage(editBradyBPM->text(), editTachyBPM->text()));
        editBradyBPM->setFocus();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::string> stored = holter::storedTimeOfDay(maskedTimeText(times[i]));
        if (!stored) {
            holter::userMessages().showMessage(this, text("Debe ingresar una hora válida (hh:mm)."));
            times[i]->setFocus();
            return;
        }
        values.emplace_back(kTimeKeys[i], *stored);
    }
    for (const auto& [key, value] : values)
        database->setConfig(key, value);
    done(mrOk);
}

void TFormAnalysisConfig::btCancelClick()
{
    done(mrCancel);
}
