#include "app/ui/fStudyData.h"
#include "platform/i18n.h"

#include "app/studyDataEdit.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "model/holterDatabase.h"
#include "platform/ui/formHelpers.h"
#include "platform/textcodec.h"
#include "platform/ui/userMessages.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

QString noPatient()
{
    return QStringLiteral("---");
}

QLabel* heading(QWidget* parent, const QString& caption, int x, int y, int w)
{
    QLabel* label = holter::addLabel(parent, caption, x, y, w, 16);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A read-only value under its caption, sunken like a field.
QLabel* valueLabel(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, 20);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

TFormStudyData::TFormStudyData(THolterDatabase* database, PatientDialogs patients, QWidget* parent)
    : THolterDialog(parent), database(database), patients(std::move(patients))
{
    setObjectName(QStringLiteral("FormStudyData"));
    setWindowTitle(text("Datos del estudio"));
    setFixedSize(632, 468);

    auto lineEdit = [this](const char* name, int x, int y, int w, int width) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(x, y, w, 22);
        // Room for the terminator of the stored field.
        edit->setMaxLength(width - 1);
        return edit;
    };

    // Left column: the patient, then the recording.
    heading(this, text("Paciente"), 8, 8, 240);
    holter::panel(this, 8, 26, 248, 206);
    holter::addLabel(this, text("Nombre y apellido"), 16, 32, 230, 16);
    lbPatientName = valueLabel(this, "lbPatientName", 16, 50, 232);
    holter::addLabel(this, text("N° historia clínica"), 16, 76, 230, 16);
    lbPatientNumber = valueLabel(this, "lbPatientNumber", 16, 94, 232);
    holter::addLabel(this, text("Edad"), 16, 128, 80, 16);
    edPatientAge = lineEdit("edPatientAge", 100, 125, 100, 10);
    holter::addLabel(this, text("Peso"), 16, 160, 80, 16);
    edPatientWeight = lineEdit("edPatientWeight", 100, 157, 100, 10);
    holter::addLabel(this, text("Altura"), 16, 192, 80, 16);
    edPatientHeight = lineEdit("edPatientHeight", 100, 189, 100, 10);
    btNewPatient = new QPushButton(text("Nuevo..."), this);
    btNewPatient->setObjectName(QStringLiteral("btNewPatient"));
    btNewPatient->setGeometry(88, 238, 80, 28);
    btNewPatient->setAutoDefault(false);
    btFindPatient = new QPushButton(text("Buscar..."), this);
    btFindPatient->setObjectName(QStringLiteral("btFindPatient"));
    btFindPatient->setGeometry(176, 238, 80, 28);
    btFindPatient->setAutoDefault(false);

    heading(this, text("Grabación"), 8, 280, 240);
    holter::panel(this, 8, 298, 248, 152);
    holter::addLabel(this, text("Origen: "), 16, 306, 230, 16);
    lbRecordingSource = valueLabel(this, "lbRecordingSource", 16, 322, 232);
    holter::addLabel(this, text("Duración: "), 16, 346, 230, 16);
    lbRecordingLength = valueLabel(this, "lbRecordingLength", 16, 362, 232);
    // What the last processing analysed of that length.
    lbAnalysedSpan = valueLabel(this, "lbAnalysedSpan", 16, 384, 232);
    holter::addLabel(this, text("Batería:"), 16, 408, 230, 16);
    lbRecordingBattery = valueLabel(this, "lbRecordingBattery", 16, 424, 232);

    // Right column: the study.
    heading(this, text("Estudio"), 266, 8, 350);
    holter::panel(this, 266, 26, 358, 398);
    holter::addLabel(this, text("Fecha/hora de la grabación"), 274, 32, 340, 16);
    edRecordingDateTime = new QLineEdit(this);
    edRecordingDateTime->setObjectName(QStringLiteral("edRecordingDateTime"));
    edRecordingDateTime->setGeometry(274, 50, 160, 22);
    holter::addLabel(this, text("Institución"), 274, 78, 340, 16);
    edInstitutionName = lineEdit("edInstitutionName", 274, 96, 342, 50);
    holter::addLabel(this, text("Médico"), 274, 122, 340, 16);
    edDoctorName = lineEdit("edDoctorName", 274, 140, 342, 50);
    holter::addLabel(this, text("Referido por"), 274, 166, 340, 16);
    edReferringDoctorName = lineEdit("edReferringDoctorName", 274, 184, 342, 50);
    auto memo = [this](const char* name, const char* caption, int y) {
        holter::addLabel(this, text(caption), 274, y, 340, 16);
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setGeometry(274, y + 18, 342, 50);
        m->setTabChangesFocus(true);
        limitMemo(m, 100 - 1);
        return m;
    };
    memoIndication = memo("memoIndication", holter::i18n::textId("Indicaciones/motivo"), 210);
    memoTreatment = memo("memoTreatment", holter::i18n::textId("Medicación/tratamiento"), 282);
    memoComments = memo("memoComments", holter::i18n::textId("Observaciones"), 354);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(450, 432, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(540, 432, 80, 28);
    btCancel->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, &TFormStudyData::accept);
    connect(btCancel, &QPushButton::clicked, this, &TFormStudyData::reject);
    connectGuarded(btFindPatient, &QPushButton::clicked, &TFormStudyData::btFindPatientClick);
    connectGuarded(btNewPatient, &QPushButton::clicked, &TFormStudyData::btNewPatientClick);

    setTabOrder(edPatientAge, edPatientWeight);
    setTabOrder(edPatientWeight, edPatientHeight);
    setTabOrder(edPatientHeight, btNewPatient);
    setTabOrder(btNewPatient, btFindPatient);
    setTabOrder(btFindPatient, edRecordingDateTime);
    setTabOrder(edRecordingDateTime, edInstitutionName);
    setTabOrder(edInstitutionName, edDoctorName);
    setTabOrder(edDoctorName, edReferringDoctorName);
    setTabOrder(edReferringDoctorName, memoIndication);
    setTabOrder(memoIndication, memoTreatment);
    setTabOrder(memoTreatment, memoComments);
    setTabOrder(memoComments, btOK);
    setTabOrder(btOK, btCancel);
}

void TFormStudyData::limitMemo(QPlainTextEdit* memo, int maxChars)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [memo, maxChars] {
        const QString all = memo->toPlainText();
        if (all.size() <= maxChars)
            return;
        // Cut whole characters, never half of a surrogate pair.
        qsizetype keep = maxChars;
        if (keep > 0 && all[keep - 1].isHighSurrogate())
            --keep;
        QTextCursor cursor = memo->textCursor();
        const int position = std::min<int>(cursor.position(), static_cast<int>(keep));
        memo->setPlainText(all.left(keep));
        cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

namespace {

// The nine texts in the order of kStudyDataTexts.
enum { kAge, kWeight, kHeight, kInstitution, kDoctor, kReferring, kTreatment, kIndication, kComments };

} // namespace

void TFormStudyData::setText(int field, const QString& value)
{
    switch (field) {
    case kAge: edPatientAge->setText(value); break;
    case kWeight: edPatientWeight->setText(value); break;
    case kHeight: edPatientHeight->setText(value); break;
    case kInstitution: edInstitutionName->setText(value); break;
    case kDoctor: edDoctorName->setText(value); break;
    case kReferring: edReferringDoctorName->setText(value); break;
    case kTreatment: memoTreatment->setPlainText(value); break;
    case kIndication: memoIndication->setPlainText(value); break;
    case kComments: memoComments->setPlainText(value); break;
    }
}

QString TFormStudyData::textOf(int field) const
{
    switch (field) {
    case kAge: return edPatientAge->text();
    case kWeight: return edPatientWeight->text();
    case kHeight: return edPatientHeight->text();
    case kInstitution: return edInstitutionName->text();
    case kDoctor: return edDoctorName->text();
    case kReferring: return edReferringDoctorName->text();
    case kTreatment: return memoTreatment->toPlainText();
    case kIndication: return memoIndication->toPlainText();
    case kComments: return memoComments->toPlainText();
    }
    return {};
}

int TFormStudyData::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormStudyData::FormShow()
{
    if (newStudy) {
        patientId = 0;
        lbPatientName->setText(noPatient());
        lbPatientNumber->setText(noPatient());
        for (int f = 0; f < static_cast<int>(holter::kStudyDataTexts.size()); ++f)
            setText(f, QString());
        shownDateTime = recordingStart;
    } else {
        patientId = studyData.patientId;
        PatientData patient;
        // A patient not found shows nothing rather than the last one read.
        if (database->findPatient(patientId, patient)) {
            lbPatientName->setText(holter::patientLabel(patient));
            lbPatientNumber->setText(QString::fromStdString(patient.hospitalID));
        } else {
            lbPatientName->clear();
            lbPatientNumber->clear();
        }
        for (int f = 0; f < static_cast<int>(holter::kStudyDataTexts.size()); ++f)
            setText(f, QString::fromStdString(studyData.*holter::kStudyDataTexts[f].member));
        shownDateTime = holter::recordingDateTimeOf(studyData.recordingDateTime);
    }
    shownDateTimeText = holter::dateTimeFieldText(shownDateTime);
    edRecordingDateTime->setText(shownDateTimeText);
    lbRecordingSource->setText(recordingSource);
    const QString unknown = text("(desconocida)");
    lbRecordingLength->setText(recordingLength.isEmpty() ? unknown : holter::recordingLengthText(recordingLength));
    lbAnalysedSpan->setText(newStudy ? QString() : analysedSpan);
    lbRecordingBattery->setText(batteryLoad.isEmpty() ? unknown : batteryLoad);
    edRecordingDateTime->setFocus();
}

bool TFormStudyData::validate()
{
    if (patientId == 0) {
        holter::userMessages().showMessage(this, text("Debe ingresar los datos del paciente"));
        return false;
    }
    const QDateTime start =
        holter::readDateTimeField(edRecordingDateTime->text(), shownDateTimeText, shownDateTime);
    if (!start.isValid()) {
        holter::userMessages().showMessage(this, holter::invalidDateTimeMessage());
        edRecordingDateTime->setFocus();
        return false;
    }
    StudyData record = studyData;
    record.patientId = patientId;
    for (int f = 0; f < static_cast<int>(holter::kStudyDataTexts.size()); ++f) {
        const holter::StudyTextField& field = holter::kStudyDataTexts[f];
        record.*field.member = holter::text::fitToWidth(textOf(f).toStdString(), field.width);
    }
    record.recordingDateTime = holter::dateTimeText(start);
    if (store)
        store(record);
    studyData = std::move(record);
    return true;
}

void TFormStudyData::btFindPatientClick()
{
    TFormPatientList& list = patients.list();
    if (list.exec() != mrOk)
        return;
    lbPatientName->setText(list.patientName + QLatin1Char(' ') + list.patientSurname);
    lbPatientNumber->setText(list.patientHospitalID);
    patientId = list.patientId;
}

void TFormStudyData::btNewPatientClick()
{
    TFormPatientData& dialog = patients.data();
    dialog.newPatient = true;
    if (dialog.exec() != mrOk)
        return;
    // Stored at once: it stays even when this dialog is cancelled.
    database->addPatient(dialog.patient);
    lbPatientName->setText(holter::patientLabel(dialog.patient));
    lbPatientNumber->setText(QString::fromStdString(dialog.patient.hospitalID));
    patientId = dialog.patient.id;
}
