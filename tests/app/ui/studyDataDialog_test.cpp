// The study-data dialog in new and edit mode, and "Datos del estudio" on an
// open study.
#include "patientDialogs_fixture.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterStudyResults.h"
#include "analysis/hrvAnalysis.h"
#include "app/studyDataEdit.h"
#include "app/ui/studyDataAction.h"
#include "model/holterStudy.h"
#include "processing/processingRun.h"
#include "processing/ui/fProcess.h"
#include "support/acquiredStudy.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/shots.h"
#include "support/studyFixture.h"

#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

namespace {

const std::string kNoPatient = "Debe ingresar los datos del paciente";

std::string ecgFileOf(const std::filesystem::path& folder, int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "%08d.ecg", id);
    return readBytes(folder / name).substr(0, 4096);
}

} // namespace

TEST_F(PatientDialogsTest, NewStudyChecksThePatientFirstThenTheDateAndFillsTheRecord)
{
    const PatientData ana = addPatient("Ana", "Pérez", "HC-7");
    // New-study mode: the dialog starts from `recordingStart` and the recording fields set here,
    // not from a stored study.
    studyData.newStudy = true;
    studyData.recordingStart = QDateTime(QDate(2009, 6, 16), QTime(8, 30, 45));
    studyData.recordingSource = "Memory card";
    studyData.recordingLength = "23:59 horas";
    // An empty battery load is shown as "(desconocida)", as checked in the first step.
    studyData.batteryLoad = "";
    // The dialog does not edit this field, so after OK it must still hold "kept".
    studyData.studyData.ECGSamplingRate = "kept";
    // Left from an earlier showing: emptied for a new study.
    studyData.edDoctorName->setText("old");

    // The driver runs its steps in order, each on the next modal shown: the study data, then the
    // patient list opened by Buscar, then the study data again once the list closes.
    driver.then([&](QWidget& modal) {
        ASSERT_EQ(&modal, &studyData);
        EXPECT_EQ(studyData.lbPatientName->text(), "---");
        EXPECT_EQ(studyData.lbPatientNumber->text(), "---");
        EXPECT_EQ(studyData.edDoctorName->text(), "");
        EXPECT_EQ(studyData.lbRecordingSource->text(), "Memory card");
        EXPECT_EQ(studyData.lbRecordingLength->text(), "23:59 horas");
        EXPECT_EQ(studyData.lbRecordingBattery->text(), "(desconocida)");
        EXPECT_EQ(studyData.focusWidget(), studyData.edRecordingDateTime);
        // No patient and no date: only the patient is named.
        studyData.edRecordingDateTime->setText("no date");
        // Both the patient and the date are wrong here, yet `prompts` holds a single text, so the
        // check stops at the patient before it reaches the date.
        studyData.btOK->click();
        EXPECT_EQ(prompts.texts, (std::vector<std::string>{kNoPatient}));
        // Clicked later rather than at once, so this step returns before the patient list opens as
        // the driver's next modal.
        clickLater(studyData.btFindPatient);
    });
    driver.then([&](QWidget& modal) {
        ASSERT_EQ(&modal, &patientList);
        ASSERT_TRUE(selectPatient(patientList, ana.id));
        patientList.btOK->click();
    });
    driver.then([&](QWidget&) {
        EXPECT_EQ(studyData.lbPatientName->text(), "Ana Pérez");
        EXPECT_EQ(studyData.lbPatientNumber->text(), "HC-7");
        studyData.btOK->click();
        ASSERT_EQ(prompts.texts.size(), 2u);
        // `rfind` with position 0 tests whether the prompt starts with the text: it returns 0 only
        // on a match at the start.
        EXPECT_EQ(prompts.texts[1].rfind("La fecha/hora de inicio de la grabación no es válida.", 0), 0u);
        // An invalid date keeps the dialog open for correction instead of closing it.
        EXPECT_TRUE(studyData.isVisible());
        // Back to the text shown: the proposed start, seconds included.
        studyData.edRecordingDateTime->setText(
            holter::dateTimeFieldText(studyData.recordingStart));
        studyData.edPatientAge->setText("54 años");
        studyData.edInstitutionName->setText("Hospital Central");
        // 150 characters are typed and the memo keeps 99. The cap counts characters, not UTF-8
        // bytes: the stored indication below is 99 "é", which is 198 bytes.
        studyData.memoIndication->setPlainText(QString(150, QChar(u'é')));
        EXPECT_EQ(studyData.memoIndication->toPlainText().size(), 99);
        studyData.btOK->click();
    });
    // `exec` returns `mrOk` only through the last step's OK. A pending count of 0 shows that all
    // three steps ran.
    EXPECT_EQ(studyData.exec(), mrOk);
    EXPECT_EQ(driver.pending(), 0u);
    const StudyData& r = studyData.studyData;
    EXPECT_EQ(r.patientId, ana.id);
    // The start is stored as yyyyMMddhhmmss: 2009-06-16 08:30:45 gives "20090616083045". The
    // seconds survive because the field text was built from `recordingStart` with its seconds.
    EXPECT_EQ(r.recordingDateTime, "20090616083045");
    EXPECT_EQ(r.patientAge, "54 años");
    EXPECT_EQ(r.institutionName, "Hospital Central");
    std::string capped;
    for (int i = 0; i < 99; ++i)
        capped += "é";
    EXPECT_EQ(r.indication, capped);
    // The doctor name emptied when the dialog was shown stays empty in the record.
    EXPECT_EQ(r.doctorName, "");
    EXPECT_EQ(r.ECGSamplingRate, "kept");
}

// A patient created from within the study dialog is kept even when the study is cancelled. The
// record's own `patientId` keeps its earlier 77.
TEST_F(PatientDialogsTest, NewPatientStaysWhenTheStudyIsCancelledAndCancelKeepsTheRecord)
{
    studyData.newStudy = true;
    studyData.studyData.patientId = 77;
    driver.then([&](QWidget&) { clickLater(studyData.btNewPatient); });
    driver.then([&](QWidget& modal) {
        ASSERT_EQ(&modal, &patientData);
        patientData.edName->setText("Eva");
        patientData.edSurname->setText("Alba");
        patientData.edHospitalID->setText("HC-1");
        patientData.btOK->click();
    });
    driver.then([&](QWidget&) {
        EXPECT_EQ(studyData.lbPatientName->text(), "Eva Alba");
        EXPECT_EQ(studyData.lbPatientNumber->text(), "HC-1");
        EXPECT_EQ(studyData.patientId, patientsOf(db).back().id);
        QTest::keyClick(&studyData, Qt::Key_Escape);
    });
    EXPECT_EQ(studyData.exec(), mrCancel);
    // The one patient is Eva, added above and kept even though Escape cancelled the study.
    EXPECT_EQ(patientsOf(db).size(), 1u);
    EXPECT_EQ(studyData.studyData.patientId, 77);
    EXPECT_TRUE(prompts.texts.empty());

    // Length caps of the line edits: 9 for age, weight and height, and 49 for the institution and
    // both doctor names. The object name in the failure message says which edit differs.
    const std::pair<QLineEdit*, int> limits[] = {
        {studyData.edPatientAge, 9},      {studyData.edPatientWeight, 9},  {studyData.edPatientHeight, 9},
        {studyData.edInstitutionName, 49}, {studyData.edDoctorName, 49}, {studyData.edReferringDoctorName, 49},
    };
    for (const auto& [edit, max] : limits)
        EXPECT_EQ(edit->maxLength(), max) << edit->objectName().toStdString();
}

// A stored length made only of digits is read as seconds and shown as h:mm:ss, with hours not
// wrapped at 24: 86666 = 86400 + 266 gives "24:04:26". Any other text is shown as it is, and an
// empty length shows "(desconocida)".
TEST_F(PatientDialogsTest, ARecordingLengthInSecondsReadsAsADuration)
{
    const std::pair<const char*, const char*> cases[] = {
        {"86666", "24:04:26"}, {"59", "0:00:59"}, {"23:59 horas", "23:59 horas"}, {"", "(desconocida)"}};
    for (const auto& [stored, shown] : cases) {
        // The dialog is set up again on each round, because `exec` runs once per case.
        studyData.newStudy = true;
        studyData.recordingStart = QDateTime(QDate(2009, 6, 16), QTime(8, 30, 45));
        studyData.recordingLength = QString::fromUtf8(stored);
        // The init-capture copies this case's expected text into the step, so each step checks its
        // own case.
        driver.then([&, shown = shown](QWidget&) {
            EXPECT_EQ(studyData.lbRecordingLength->text().toStdString(), shown);
            QTest::keyClick(&studyData, Qt::Key_Escape);
        });
        EXPECT_EQ(studyData.exec(), mrCancel);
    }
}

// Each test gets a saved study of patient Ana with a doctor name, device type "USB" and battery
// "90%". `studyId` keeps its number, so `reopen` can read it back.
struct StudyDataActionTest : PatientDialogsTest {
    THolterStudy* study = nullptr;
    int studyId = 0;
    // Initialised as a member, so Ana exists before `SetUp` attaches her to the study.
    PatientData ana = addPatient("Ana", "Pérez", "HC-7");

    void SetUp() override
    {
        study = newStudyWithFrames(db, 100, 3, std::string(3 * 100 * 10, '\0'), "20260307103045");
        study->patientId = ana.id;
        study->properties["doctorName"] = "Dr. Roca";
        study->deviceProperties["device_type"] = "USB";
        study->deviceProperties["battery_load"] = "90%";
        db.saveStudy(study);
        studyId = study->id;
    }
    void TearDown() override
    {
        // `study` can be null if `openStudy` in `reopen` returned nothing; the guard keeps
        // `closeStudy` from being given null.
        if (study)
            db.closeStudy(study);
    }
    void reopen()
    {
        // The study is closed and read back, so the checks that follow see what the database
        // stored, not the edited object in memory.
        db.closeStudy(study);
        study = db.openStudy(studyId);
        ASSERT_NE(study, nullptr);
    }
    // The patient list the study data opened: that patient chosen, then the
    // study data confirmed.
    void choosePatientThenConfirm(int patientId)
    {
        driver.then([this, patientId](QWidget& modal) {
            // The casts rely on the driver's order of modals: the patient list first, then the
            // study data it returns to.
            auto& list = static_cast<TFormPatientList&>(modal);
            ASSERT_TRUE(selectPatient(list, patientId));
            list.btOK->click();
        });
        driver.then([](QWidget& modal) { static_cast<TFormStudyData&>(modal).btOK->click(); });
    }
};

// Confirmed edits to the doctor and the patient reach the open study, the stored record and the
// ECG file header. A cancelled edit changes none of them, and a null study returns false.
TEST_F(StudyDataActionTest, ConfirmedEditsPersistInTheRecordAndTheEcgHeader)
{
    const PatientData luis = addPatient("Luis", "Gomez", "HC-3");
    // The header as it was before the edit, to show it was rewritten.
    const std::string before = ecgFileOf(db.getFolder(), studyId);
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        EXPECT_EQ(d.lbPatientName->text(), "Ana Pérez");
        EXPECT_EQ(d.edDoctorName->text(), "Dr. Roca");
        EXPECT_EQ(d.lbRecordingSource->text(), "USB");
        EXPECT_EQ(d.lbRecordingLength->text(), "(desconocida)");
        EXPECT_EQ(d.lbRecordingBattery->text(), "90%");
        d.edDoctorName->setText("Dra. Sosa");
        testsupport::saveShot(d, "FormStudyData-edit-changed");
        clickLater(d.btFindPatient);
    });
    choosePatientThenConfirm(luis.id);
    // `editStudyData` returns true on OK. The open study's patient properties already hold Luis
    // before any reopening.
    EXPECT_TRUE(holter::editStudyData(db, study, nullptr));
    EXPECT_EQ(study->properties["patient/name"], "Luis");

    reopen();
    EXPECT_EQ(study->patientId, luis.id);
    EXPECT_EQ(study->properties["doctorName"], "Dra. Sosa");
    EXPECT_EQ(study->properties["patient/surname"], "Gomez");
    // The field showed no seconds and was left alone: they stay.
    EXPECT_EQ(study->recordingDateTime, "20260307103045");
    const std::string header = ecgFileOf(db.getFolder(), studyId);
    // The rewritten header carries the new doctor and surname and no longer Ana's surname.
    EXPECT_NE(header, before);
    EXPECT_NE(header.find("Dra. Sosa"), std::string::npos);
    EXPECT_NE(header.find("Gomez"), std::string::npos);
    EXPECT_EQ(header.find("Pérez"), std::string::npos);

    // Cancel: neither changed nor saved.
    QTest::qWait(20);
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        d.edDoctorName->setText("nobody");
        d.btCancel->click();
    });
    EXPECT_FALSE(holter::editStudyData(db, study, nullptr));
    EXPECT_EQ(study->properties["doctorName"], "Dra. Sosa");
    EXPECT_EQ(ecgFileOf(db.getFolder(), studyId), header);
    // A null study returns false, with no driver step queued for a dialog.
    EXPECT_FALSE(holter::editStudyData(db, nullptr, nullptr));
}

// Data the disk refused: told over the dialog, which stays open with what
// was typed, while the open study keeps what is stored, so no report prints
// what a reopening would not show; the room freed, Aceptar stores it.
TEST_F(StudyDataActionTest, DataTheDiskRefusesKeepTheDialogOpenWithWhatWasTyped)
{
    const PatientData luis = addPatient("Luis", "Gomez", "HC-3");
    const auto stored = study->properties;
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        d.edDoctorName->setText("Dra. Sosa");
        clickLater(d.btFindPatient);
    });
    driver.then([&](QWidget& modal) {
        auto& list = static_cast<TFormPatientList&>(modal);
        ASSERT_TRUE(selectPatient(list, luis.id));
        list.btOK->click();
    });
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        {
            // The limit holds only for this OK click. It ends with the block, so the retry at the
            // end of the step can write.
            FileSizeLimit full(64);
            d.btOK->click();
        }
        EXPECT_TRUE(d.isVisible());
        // Exactly one prompt: the failure message.
        ASSERT_EQ(prompts.texts.size(), 1u);
        // What was not stored, why, and that the study is as it was.
        EXPECT_TRUE(prompts.texts[0].starts_with("No se pudieron guardar los datos del estudio "
                                                 + std::to_string(study->id) + ": no se pudo escribir el archivo"))
            << prompts.texts[0];
        EXPECT_NE(prompts.texts[0].find("El estudio quedó como estaba"), std::string::npos);
        EXPECT_EQ(d.edDoctorName->text(), "Dra. Sosa");
        EXPECT_EQ(d.lbPatientName->text(), "Luis Gomez");
        // The open study is untouched: still Ana, and properties equal to the copy taken before
        // the dialog.
        EXPECT_EQ(study->patientId, ana.id);
        EXPECT_EQ(study->properties, stored);
        d.btOK->click();
    });
    EXPECT_TRUE(holter::editStudyData(db, study, nullptr));
    // The successful retry adds no prompt.
    EXPECT_EQ(prompts.texts.size(), 1u);
    reopen();
    EXPECT_EQ(study->patientId, luis.id);
    EXPECT_EQ(study->properties["doctorName"], "Dra. Sosa");
}

// A corrected recording start moves the day and night periods of the open
// study's analyses, as reopening it would, and leaves its results stale.
TEST_F(StudyDataActionTest, ACorrectedRecordingStartMovesTheDayAndNightPeriods)
{
    // Results are brought up to date before the edit, so `resultsCurrent` being false afterwards
    // shows the edit marked them stale. The registrations returned here are undone at the end.
    auto analyses = registerAnalyses(*study, db);
    holter::updateResults(*study, nullptr);
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        // The date is typed in the default locale's short format, followed by the time 22:15:00.
        d.edRecordingDateTime->setText(QLocale().toString(QDate(2026, 3, 7), QLocale::ShortFormat) + " 22:15:00");
        d.btOK->click();
    });
    EXPECT_TRUE(holter::editStudyData(db, study, nullptr));
    EXPECT_FALSE(study->resultsCurrent);
    // The settings read for the new start "20260307221500" give the periods that the open study's
    // HRV analysis must now hold, without a reopening.
    const AnalysisSettings fresh = readAnalysisSettings(db, "20260307221500");
    const auto* hrv = static_cast<THRVAnalysis*>(study->getAnalysis(THRVAnalysis::NAME));
    EXPECT_DOUBLE_EQ(hrv->awakeStart, fresh.awakeStart);
    EXPECT_DOUBLE_EQ(hrv->asleepEnd, fresh.asleepEnd);
    unregisterAnalyses(*study, analyses);
}

TEST_F(StudyDataActionTest, AMissingPatientShowsNoOneElsesNameAndATypedDateKeepsItsSeconds)
{
    // The last patient the table holds must not appear next to the study.
    study->patientId = 999;
    study->properties["patient/name"] = "Ana";
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        EXPECT_EQ(d.lbPatientName->text(), "");
        EXPECT_EQ(d.lbPatientNumber->text(), "");
        d.edRecordingDateTime->setText(
            QLocale().toString(QDate(2026, 3, 8), QLocale::ShortFormat) + " 07:05:09");
        d.btOK->click();
    });
    EXPECT_TRUE(holter::editStudyData(db, study, nullptr));
    EXPECT_TRUE(prompts.texts.empty());
    // 2026-03-08 07:05:09 becomes "20260308070509"; the typed seconds 09 are kept.
    EXPECT_EQ(study->recordingDateTime, "20260308070509");
    // Not found: the patient properties keep what they held.
    EXPECT_EQ(study->properties["patient/name"], "Ana");
}

// The shared processed study opens under the Spanish (Argentina) locale. Edit mode shows its
// patient's full name and a start of 2009-06-16 10:30; the dialog is rejected, so `editStudyData`
// returns false.
TEST(StudyDataFixture, TheProcessedStudyOfTheSharedFixtureInEditMode)
{
    testApp();
    ScopedTypeLabels labels;
    TempDir dir;
    const fixture::StudyDatabase copy = fixture::copyStudyDatabase(dir.path());
    TRawFileHolterDatabase db(copy.folder, copy.settings);
    // Keeps the default locale, so it can be restored after the test.
    QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    THolterStudy* study = db.openStudy(fixture::kProcessedStudy);
    ASSERT_NE(study, nullptr);
    ModalDriver driver;
    driver.then([&](QWidget& modal) {
        auto& dialog = static_cast<TFormStudyData&>(modal);
        EXPECT_EQ(dialog.lbPatientName->text(),
                  QString::fromUtf8(fixture::kProcessedName) + " " + QString::fromUtf8(fixture::kProcessedSurname));
        EXPECT_EQ(dialog.edRecordingDateTime->text(),
                  holter::dateTimeFieldText(QDateTime(QDate(2009, 6, 16), QTime(10, 30))));
        testsupport::saveShot(dialog, "FormStudyData-edit");
        dialog.reject();
    });
    EXPECT_FALSE(holter::editStudyData(db, study, nullptr));
    db.closeStudy(study);
    QLocale::setDefault(previous);
}

// The study data show what the last processing analysed beside the length:
// nothing before any processing, the chosen span after it, kept with the study.
TEST_F(StudyDataActionTest, TheAnalysedSpanStandsBesideTheRecordingLength)
{
    // A stored length of "10" is shown as "0:00:10".
    study->deviceProperties["recording_length"] = "10";
    db.saveStudy(study);
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        EXPECT_EQ(d.lbRecordingLength->text(), "0:00:10");
        EXPECT_EQ(d.lbAnalysedSpan->text(), "");
        d.btCancel->click();
    });
    EXPECT_FALSE(holter::editStudyData(db, study, nullptr));

    // Processed over the dialog's selection, 1 s in to 1 s before the end.
    TFormProcess process;
    process.setStudy(study);
    // Queued with a zero delay, so the clicks run once `showModal` has started its loop.
    QTimer::singleShot(0, [&] {
        process.rbSelection->click();
        process.btStart->click();
    });
    ASSERT_EQ(process.showModal(), mrOk);
    // The run is recorded with the study, and `reopen` reads the span back from storage: this
    // shows it is kept with the study, not only held in memory.
    TProcessingRun::markProcessed(db, *study);
    reopen();

    QTest::qWait(20);
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        EXPECT_EQ(d.lbRecordingLength->text(), "0:00:10");
        // The span runs from 1 s to 9 s of the 10 s recording.
        EXPECT_EQ(d.lbAnalysedSpan->text(), "Analizado: 0:00:01 a 0:00:09");
        testsupport::saveShot(d, "FormStudyData-analysed-span");
        d.btCancel->click();
    });
    EXPECT_FALSE(holter::editStudyData(db, study, nullptr));
}
