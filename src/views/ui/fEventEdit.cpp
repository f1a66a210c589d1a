#include "views/ui/fEventEdit.h"

#include "platform/dateText.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "views/eventInput.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// What the events file keeps of a description.
constexpr int kDescriptionLength = 255;
} // namespace

TFormEventEditor::TFormEventEditor(QWidget* parent) : THolterDialog(parent)
{
    setObjectName(QStringLiteral("FormEventEditor"));
    setWindowTitle(text("Guardar evento"));
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setMaxLength(kDescriptionLength);
    edDescription->setMinimumWidth(300);
    edStartTime = new QLineEdit(this);
    edStartTime->setObjectName(QStringLiteral("edStartTime"));
    edLength = new QLineEdit(this);
    edLength->setObjectName(QStringLiteral("edLength"));
    checkReport = new QCheckBox(text("Ver en informe"), this);
    checkReport->setObjectName(QStringLiteral("checkReport"));

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(edLength);
    lengthRow->addWidget(new QLabel(text("segs."), this));
    lengthRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(text("Descripción"), edDescription);
    form->addRow(text("Inicio"), edStartTime);
    form->addRow(text("Duración"), lengthRow);
    form->addRow(QString(), checkReport);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    buttons->addButton(text("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormEventEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormEventEditor::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFormEventEditor::showEvent(QShowEvent* event)
{
    edDescription->setText(description);
    edStartTime->setText(holter::formatEventDateTime(eventStart));
    edLength->setText(QString::number(eventLength));
    checkReport->setChecked(showInReport);
    edDescription->setFocus();
    THolterDialog::showEvent(event);
}

void TFormEventEditor::refuse(QLineEdit* field, const QString& message)
{
    holter::userMessages().showMessage(this, message);
    field->selectAll();
    field->setFocus();
}

bool TFormEventEditor::validate()
{
    description = edDescription->text();
    showInReport = checkReport->isChecked();
    const holter::EventCheck check =
        holter::checkEventInput({edStartTime->text(), edLength->text(), recordingStart, recordingLength});
    if (check.fault != holter::EventCheck::BadStart)
        eventStart = check.eventStart;
    switch (check.fault) {
    case holter::EventCheck::BadStart: {
        const QLocale locale;
        QString message = QString::fromStdString(holter::i18n::translateFormat(
            holter::i18n::kDefaultDomain,
            "La fecha/hora de inicio no es válida.\nDebe ingresar una fecha/hora en formato << %s %s >>"));
        for (const QString& pattern : {holter::eventDateFormat(locale), holter::longTimeFormat(locale)}) {
            const qsizetype at = message.indexOf(QStringLiteral("%s"));
            if (at >= 0)
                message.replace(at, 2, holter::patternHint(pattern));
        }
        refuse(edStartTime, message);
        return false;
    }
    case holter::EventCheck::BeforeRecording:
    case holter::EventCheck::AfterRecording:
        edStartTime->setText(holter::formatEventDateTime(check.proposedStart));
        refuse(edStartTime, check.fault == holter::EventCheck::BeforeRecording
                                ? text("La fecha/hora de inicio del evento debe ser posterior al inicio de la grabación.")
                                : text("La fecha/hora de inicio del evento debe ser anterior al final de la grabación."));
        return false;
    case holter::EventCheck::BadLength:
        refuse(edLength, text("La duración del evento debe ser una cantidad entera y positiva en segundos."));
        return false;
    case holter::EventCheck::None:
        break;
    }
    eventLength = check.eventLength;
    return true;
}
