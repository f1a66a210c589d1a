#include "app/ui/fLeadsConfig.h"

#include "app/settingsInputs.h"
#include "model/holterDatabase.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char* const kLeadKeys[] = {"adquisition/lead1", "adquisition/lead2", "adquisition/lead3"};

QComboBox* leadInput(QWidget* parent, int x, int y)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({"I", "II", "III", "aVR", "aVF", "aVL", "V1", "V2", "V3", "V4", "V5", "V6"});
    combo->lineEdit()->setMaxLength(holter::kLeadNameMax);
    combo->setGeometry(x, y, 110, 24);
    return combo;
}

} // namespace

TFormLeadsConfig::TFormLeadsConfig(THolterDatabase* database, const std::optional<StudyLeads>& study,
                                   QWidget* parent)
    : THolterDialog(parent), database(database)
{
    if (study) {
        studyMode = true;
        studyChannels = study->channels;
        studyLeads = study->names;
    }
    setObjectName(QStringLiteral("FormLeadsConfig"));
    setWindowTitle(text("Derivaciones del ECG"));
    setFixedSize(400, 300);

    const QString channels[] = {text("Canal 1"), text("Canal 2"), text("Canal 3")};
    auto* defaults = new QGroupBox(text("Derivaciones por defecto (para estudios nuevos)"), this);
    defaults->setGeometry(8, 8, 384, 78);
    lbCurrLeads = new QGroupBox(text("Derivaciones del estudio activo"), this);
    lbCurrLeads->setGeometry(8, 92, 384, 144);
    for (int i = 0; i < 3; ++i) {
        holter::addLabel(defaults, channels[i], 12 + 124 * i, 22, 110, 16);
        edDefaultLead[i] = leadInput(defaults, 12 + 124 * i, 40);
        holter::addLabel(lbCurrLeads, channels[i], 12 + 124 * i, 22, 110, 16);
        edCurrLead[i] = leadInput(lbCurrLeads, 12 + 124 * i, 40);
    }
    lbCurrLeadHint = holter::addLabel(lbCurrLeads, text("NOTA: Debe reabrir el estudio para que tenga efecto esta modificación"),
                                      12, 76, 360, 40);
    lbCurrLeadHint->setWordWrap(true);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(224, 260, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(312, 260, 80, 28);
    btCancel->setAutoDefault(false);
    connectGuarded(btOK, &QPushButton::clicked, &TFormLeadsConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormLeadsConfig::btCancelClick);
}

int TFormLeadsConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormLeadsConfig::FormShow()
{
    for (int i = 0; i < 3; ++i)
        edDefaultLead[i]->setEditText(QString::fromStdString(database->getConfig(kLeadKeys[i])));
    enableCurrentLeads(studyMode);
    for (int i = 0; i < 3; ++i) {
        edCurrLead[i]->setEditText(studyMode ? QString::fromStdString(studyLeads[i]) : QString());
        edCurrLead[i]->setEnabled(studyMode && i < studyChannels);
    }
}

void TFormLeadsConfig::enableCurrentLeads(bool enable)
{
    lbCurrLeads->setEnabled(enable);
}

void TFormLeadsConfig::btOKClick()
{
    std::array<QString, 3> defaults;
    std::array<std::string, 3> current = studyLeads;
    auto check = [this](QComboBox* input) {
        if (holter::isValidLeadName(input->currentText()))
            return true;
        holter::userMessages().showMessage(this, text("Debe ingresar una derivación o nombre de canal."));
        input->setFocus();
        return false;
    };
    for (int i = 0; i < 3; ++i) {
        if (!check(edDefaultLead[i]))
            return;
        defaults[i] = edDefaultLead[i]->currentText();
    }
    if (studyMode) {
        for (int i = 0; i < studyChannels && i < 3; ++i) {
            if (!check(edCurrLead[i]))
                return;
            current[i] = edCurrLead[i]->currentText().toStdString();
        }
    }
    // Stored as typed, blanks included.
    for (int i = 0; i < 3; ++i)
        database->setConfig(kLeadKeys[i], defaults[i].toStdString());
    studyLeads = current;
    done(mrOk);
}

void TFormLeadsConfig::btCancelClick()
{
    done(mrCancel);
}
