#include "views/ui/fEventEdit.h"

#include "model/holterEvent.h"
#include "model/holterStudy.h"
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

TFormEventEditor::TFormEventEditor(QWidget* parent, double recordingStart_, int recordingLength_,
                                   const TEventEntry& event)
    : THolterDialog(parent), recordingStart(recordingStart_), recordingLength(recordingLength_), entry(event)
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

std::optional<TEventEntry> TFormEventEditor::ask()
{
    if (execute() != mrOk)
        return std::nullopt;
    return entry;
}

void TFormEventEditor::showEvent(QShowEvent* event)
{
    edDescription->setText(entry.description);
    edStartTime->setText(holter::formatEventDateTime(entry.start));
    edLength->setText(QString::number(entry.length));
    checkReport->setChecked(entry.showInReport);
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
    entry.description = edDescription->text();
    entry.showInReport = checkReport->isChecked();
    const holter::EventCheck check =
        holter::checkEventInput({edStartTime->text(), edLength->text(), recordingStart, recordingLength});
    if (check.fault != holter::EventCheck::BadStart)
        entry.start = check.eventStart;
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
    entry.length = check.eventLength;
    return true;
}

void holter::storeEvent(THolterEvent& event, double recordingStart, const TEventEntry& entry)
{
    event.start = holter::dateTimeToRecordingTime(recordingStart, entry.start);
    event.length = entry.length;
    const QByteArray utf8 = entry.description.toUtf8();
    event.setDescription(utf8.constData());
    event.inReport = entry.showInReport;
}

void holter::addEvent(THolterEventList& events, double recordingStart, const TEventEntry& entry)
{
    THolterEvent typed(-1, nullptr);
    storeEvent(typed, recordingStart, entry);
    if (events.findHeld(typed) < 0)
        storeEvent(*events.addEvent(), recordingStart, entry);
}

void holter::saveEvents(THolterStudy& study, StudyEdit edit)
{
    study.checkStorable();
    storeStudyEdit(study.id, edit, [&study] { study.events->save(); });
}
