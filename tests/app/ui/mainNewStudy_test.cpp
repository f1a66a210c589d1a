// "Nuevo estudio" from the main window with the real dialogs: a memory card
// on a fake removable drive, and the simulated USB recorder.
#include "shellFixture.h"

#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/beat.h"
#include "platform/fakeClock.h"
#include "app/ui/studyWorkflow.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/ui/fAcquire.h"
#include "views/ui/ChildWin.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "support/database.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/modalDriver.h"
#include "support/shots.h"
#include "support/simUsbRecorder.h"
#include "recorders/usbHolterDevice.h"
#include "support/syntheticEcg.h"

#include <QAction>
#include <QMdiSubWindow>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The exact question asked once the recording is in the database; one test finds it anywhere among
// the prompts, the other requires it to be the last one shown.
const std::string kProcessNow = "A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un "
                                "momento posterior. ¿Desea procesar el ECG ahora?";

// Runs f from the event loop on a later pass, through a zero-delay single-shot timer, instead of
// inside the handler that queues it; the handlers use this to press buttons that open further
// dialogs or close the current one.
void later(std::function<void()> f)
{
    QTimer::singleShot(0, std::move(f));
}

// A card's file: rate 100, these table entries, `seconds` of three channels.
std::string cardFile(const std::vector<uint32_t>& entries, int seconds)
{
    // A 512-byte zeroed header: the rate is written as the text "100" at offset 4, and the text at
    // offset 152 is what the study later reports as its battery_load ("2.9 V").
    std::string h(512, '\0');
    h.replace(4, 3, "100");
    h.replace(152, 5, "2.9 V");
    std::string table;
    // The table always holds 1280 entries of four bytes, lowest byte first, so 5120 bytes; entries
    // past the given ones are 0xFFFFFFFF. For example 3000 is 0x00000BB8 and is written as B8 0B
    // 00 00.
    for (int i = 0; i < 1280; ++i) {
        const uint32_t e = i < static_cast<int>(entries.size()) ? entries[i] : 0xFFFFFFFFu;
        for (int shift = 0; shift < 32; shift += 8)
            table += static_cast<char>((e >> shift) & 0xFF);
    }
    // The signal follows header and table: `seconds` of three interleaved leads at 100 Hz,
    // matching the rate in the header.
    synth::Options o;
    o.rate = 100;
    o.leads = 3;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    return h + table + synth::interleave(synth::render(synth::regular(0.5, 0.8, seconds), o));
}

// Handlers queued with driver.then are consumed one per modal dialog, in the order queued, so each
// test queues them in the order its dialogs open; pending() == 0 afterwards shows every one was
// reached.
struct NewStudyShellTest : ShellTest {
    ModalDriver driver;
    // The user's regional formats: day first, 24-hour clock.
    QLocale previousLocale;
    // previousLocale is a member, so it is built before this body runs and holds the default that
    // was in force before; the destructor puts that default back for the next test.
    NewStudyShellTest() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    ~NewStudyShellTest() override { QLocale::setDefault(previousLocale); }

    // The study-data dialog: the patient chosen from the list, then OK.
    void chooseThePatientAndConfirm(int patientId, const char* shot = nullptr)
    {
        // First dialog: the study data. The optional shot is taken before anything changes, and
        // the search button is pressed later because it opens the patient list as a further modal
        // dialog.
        driver.then([=](QWidget& modal) {
            auto* d = qobject_cast<TFormStudyData*>(&modal);
            ASSERT_NE(d, nullptr);
            if (shot)
                testsupport::saveShot(*d, shot);
            later([d] { d->btFindPatient->click(); });
        });
        // Selects the row whose first column equals patientId; if no row matches, none is selected
        // before OK is pressed.
        driver.then([=](QWidget& modal) {
            auto* list = qobject_cast<TFormPatientList*>(&modal);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->listPatients->topLevelItemCount(); ++i)
                if (list->listPatients->topLevelItem(i)->text(0).toInt() == patientId)
                    list->listPatients->topLevelItem(i)->setSelected(true);
            list->btOK->click();
        });
        // The third dialog is the study data again, after the list closes; it is cast without a
        // check, so the queue order must stay as it is.
        driver.then([](QWidget& modal) { static_cast<TFormStudyData&>(modal).btOK->click(); });
    }
    void startTheAcquisition()
    {
        // The acquisition dialog's Start is pressed later, from the loop, as in the other
        // handlers.
        driver.then([](QWidget& modal) {
            auto* d = qobject_cast<TFormAcquire*>(&modal);
            ASSERT_NE(d, nullptr);
            later([d] { d->btStart->click(); });
        });
    }
    // A pointer to a button member, so one helper presses any dialog's button; a dialog of another
    // type fails the check and prints that modal's object name.
    template <class Dialog>
    void click(QPushButton* Dialog::*button)
    {
        driver.then([button](QWidget& modal) {
            auto* d = qobject_cast<Dialog*>(&modal);
            ASSERT_NE(d, nullptr) << modal.objectName().toStdString();
            later([d, button] { (d->*button)->click(); });
        });
    }
};

} // namespace

TEST_F(NewStudyShellTest, AMemoryCardBecomesAProcessedStudyInItsWindow)
{
    FakeDrives drives;
    drives.add(dir.path() / "card", true);
    // The drive's creation time becomes the study's recording date, checked below as
    // 20090616083000.
    drives.created = holter::DateTimeParts{2009, 6, 16, 8, 30, 0};
    // A patient mark at 30 s, a low-battery mark at 40 s.
    writeBytes(dir.path() / "card/HOLTER.ECG", cardFile({3000u, 0x10000000u | 4000u}, 120));
    TMainForm& w = start();
    THolterDatabase& db = *app->database();
    db.setConfig("adquisition/source", "Memory card");
    PatientData patient;
    patient.name = "Ana";
    patient.surname = "Pérez";
    db.addPatient(patient);

    // Queued answers for the prompts, in the order they are shown.
    prompts.oks = {true};
    chooseThePatientAndConfirm(patient.id, "FormStudyData-new");
    startTheAcquisition();
    click(&TFormDumpRecorderEvents::btYes);
    // Queued in the order the dialogs open: events dump, card erase, preprocessing, processing.
    click(&TFormClearRecorder::btYes);
    // Processed now: on with the recording as it is, then processed.
    click(&TFormPreProcess::btContinue);
    click(&TFormProcess::btStart);
    // Yes to the process-now question, so the study ends processed rather than only acquired.
    prompts.answers = {holter::IUserMessages::Yes};
    // Rules run at idle or on updateAll, so the enabled state is refreshed before it is checked.
    w.actionList().updateAll();
    ASSERT_TRUE(w.FileNew->isEnabled());
    w.FileNew->trigger();
    EXPECT_EQ(driver.pending(), 0u);

    ASSERT_GE(prompts.texts.size(), 2u);
    // The low-battery mark at 4000 (flag bit 0x10000000 set) yields the second prompt.
    EXPECT_EQ(prompts.texts[1], "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las 0:00 horas de grabación).");
    EXPECT_NE(std::find(prompts.texts.begin(), prompts.texts.end(), kProcessNow), prompts.texts.end());
    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].status, PROCESSED_STUDY);
    EXPECT_EQ(studies[0].patientId, patient.id);
    EXPECT_EQ(studies[0].recordingDateTime, "20090616083000");
    // The card was erased once the study held the recording.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "card/HOLTER.ECG"));

    // Ended in the study's window, which holds it open.
    TMDIChild* window = holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow());
    ASSERT_NE(window, nullptr);
    THolterStudy* study = window->study;
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->id, studies[0].id);
    EXPECT_TRUE(db.isStudyOpen(study->id));
    // The card file held 120 seconds at 100 Hz.
    EXPECT_DOUBLE_EQ(study->signal->getDuration(), 120.0);
    EXPECT_GT(study->beats->getCount(), 100);
    // Both marks are events of the card's table.
    EXPECT_EQ(study->events->getCount(), 2);
    EXPECT_EQ(study->deviceProperties["battery_load"], "2.9 V");

    // "Datos del estudio" (F2) on the window's study.
    w.actionList().updateAll();
    EXPECT_TRUE(w.StudyData->isEnabled());
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormStudyData*>(&modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lbPatientName->text(), "Ana Pérez");
        EXPECT_EQ(d->lbRecordingBattery->text(), "2.9 V");
        d->edDoctorName->setText("Dra. Sosa");
        d->btOK->click();
    });
    w.StudyData->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(studiesOf(db)[0].doctorName, "Dra. Sosa");
    // The study windows are deleted on close later; flushing deferred deletes lets them release
    // the study before it is checked.
    w.closeStudyWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(db.isStudyOpen(studies[0].id));
}

TEST_F(NewStudyShellTest, AUsbRecorderThatIsNotAttachedCreatesNothing)
{
    SimUsbRecorder sim;
    // The simulated recorder is made to fail on open, so the creation stops before any dialog
    // after the connect one.
    sim.openFailure = holter::ftdi::OpenFailure::NotFound;
    TMainForm& w = start();
    THolterDatabase& db = *app->database();
    db.setConfig("adquisition/source", "usb");
    PatientData patient;
    db.addPatient(patient);
    chooseThePatientAndConfirm(patient.id);
    click(&TFormConnectRecorder::btOK);
    w.FileNew->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(prompts.texts.size(), 1u);
    // Only the start of the message is fixed; the rest may vary and is printed on failure.
    EXPECT_EQ(prompts.texts[0].rfind("Error al crear estudio: No se pudo abrir el dispositivo USB", 0), 0u)
        << prompts.texts[0];
    EXPECT_TRUE(studiesOf(db).empty());
}

namespace {

// The USB recorder's configuration header at 100 Hz with its checksum.
std::string usbHeader()
{
    // Fields are concatenated as text and padded with zeros to 120 bytes; the checksum of that
    // padded header is appended as eight zero-padded decimal digits.
    std::string h = std::string("02") + "0100" + "03" + "08" + "08" + "0001" + "2.00" + "2009061714" + "SN00012345"
                    + "M100" + "test";
    h.resize(120, '\0');
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08d",
                  TUSBHolterDevice::computeHeaderChecksum(reinterpret_cast<const uint8_t*>(h.data())));
    return h + sum;
}

} // namespace

TEST_F(NewStudyShellTest, TheSimulatedUsbRecorderIsAcquiredWithItsMarksAndKeptForLater)
{
    // The fake clock stays installed only while scoped lives, that is for this test.
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    SimUsbRecorder sim;
    sim.header = usbHeader();
    synth::Options o;
    o.rate = 100;
    o.leads = 3;
    o.seconds = 60;
    sim.recording = synth::interleave(synth::render(synth::regular(0.5, 0.8, 60), o));
    // A 16-bit event table of 264 entries, 0xFFFF marking an empty slot, so only the first entry
    // counts.
    std::vector<uint16_t> table(264, 0xFFFF);
    table[0] = 10; // block 10: 17.6 s
    sim.eventBlocks = {SimUsbRecorder::table16(table)};

    TMainForm& w = start();
    THolterDatabase& db = *app->database();
    db.setConfig("adquisition/source", "usb");
    PatientData patient;
    patient.name = "Luis";
    db.addPatient(patient);
    chooseThePatientAndConfirm(patient.id);
    click(&TFormConnectRecorder::btOK);
    startTheAcquisition();
    click(&TFormDumpRecorderEvents::btYes);
    // No to erasing the recorder, so its recording is kept for later.
    click(&TFormClearRecorder::btNo);
    // No to processing now: the study stays acquired, is not opened and gets no window.
    prompts.answers = {holter::IUserMessages::No};
    w.FileNew->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(prompts.texts.back(), kProcessNow);

    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].status, ACQUIRED_STUDY);
    EXPECT_EQ(studies[0].ECGSamplingRate, "100");
    // The recorder's own range (no user gain configured).
    EXPECT_EQ(studies[0].ECGGainMin, "-" + studies[0].ECGGainMax);
    EXPECT_NE(studies[0].ECGGainMax, "0.00");
    EXPECT_FALSE(db.isStudyOpen(studies[0].id));
    EXPECT_EQ(w.activeStudyWindow(), nullptr);
    // Opened here directly, since the workflow closed it; it must be closed again by the test.
    THolterStudy* study = db.openStudy(studies[0].id);
    ASSERT_NE(study, nullptr);
    EXPECT_DOUBLE_EQ(study->signal->getDuration(), 60.0);
    EXPECT_EQ(study->events->getCount(), 1);
    EXPECT_EQ(study->deviceProperties["serial_number"], "SN00012345");
    db.closeStudy(study);
}
