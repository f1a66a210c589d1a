// "Nuevo estudio" with its dialogs scripted: every exit leaves the database
// as the user chose, and a complete run hands an acquired study over.
#include "app/ui/newStudyWorkflow.h"
#include "platform/i18n.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using holter::IUserMessages;
namespace fs = std::filesystem;

namespace {

// Prompt texts are the Spanish interface's and are compared verbatim with prompts.texts; this one
// is asked when the acquire dialog returns mrCancel, where No discards the study and an empty
// answer list (Esc) keeps it.
const std::string kIncomplete =
    "La adquisición no fue completada. Puede readquirir el ECG en otro momento, o bien continuar con el ECG "
    "incompleto.\n¿Desea proseguir el estudio con el ECG incompleto?";
// Asked once acquisition is accepted; Yes leads on to the processing tail, while No ends the run
// with the study stored as acquired and no tail call.
const std::string kProcessNow = "A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un "
                                "momento posterior. ¿Desea procesar el ECG ahora?";
// Shown for the memory card source before the card is looked for; an OK left unscripted in
// prompts.oks counts as cancelling it.
const std::string kInsertCard = "Inserte una tarjeta de memoria con grabación Holter\ny presione Aceptar.";

// Logs its destruction into the fixture's calls, so the expected call lists can show the workflow
// dropping the source right after "acquire". Its format (three channels, 100 Hz, one signed 8-bit
// byte per sample) is what the stored record reports.
struct FakeSource : TSource {
    explicit FakeSource(std::vector<std::string>& calls) : calls(calls) {}
    ~FakeSource() override { calls.push_back("source deleted"); }
    void open() override {}
    bool isActive() override { return false; }
    int getProgress() override { return 100; }
    int read(void*, int) override { return 0; }
    void close() override {}
    int getChannelCount() override { return 3; }
    int getSamplingRate() override { return 100; }
    int getBytesPerSample() override { return 1; }
    int getBitsPerSample() override { return 8; }
    double getMinValue() override { return -2.0; }
    double getMaxValue() override { return 2.0; }
    // Answers "fake" for device_type and "p:" plus the key for anything else, so a stored property
    // can be traced back to the key asked for. The text lives in the map to keep the returned
    // pointer valid after the call.
    const char* getProperty(const char* key) override
    {
        const std::string k = key;
        properties[k] = k == "device_type" ? "fake" : "p:" + k;
        return properties[k].c_str();
    }
    std::vector<std::string>& calls;
    std::map<std::string, std::string> properties;
};

// Per-study file name: the id zero-padded to eight digits plus the extension, e.g. id 1 and ".ecg"
// give "00000001.ecg" inside the folder.
std::string studyFile(const fs::path& folder, int id, const char* ext)
{
    char name[32];
    std::snprintf(name, sizeof name, "%08d%s", id, ext);
    return (folder / name).string();
}

} // namespace

// Members are built in declaration order, so db and every field the dialog callbacks touch exist
// before workflow is built from dialogs().
struct NewStudyTest : ::testing::Test {
    QApplication& qapp = testApp();
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages prompts;
    std::vector<std::string> calls;
    PatientData patient;

    // The script of the dialogs.
    ModalResult studyDataResult = mrOk;
    ModalResult connectResult = mrOk;
    ModalResult acquireResult = mrOk;
    std::function<void(THolterStudy*)> duringAcquire;
    std::function<void(THolterStudy*)> duringDump;
    holter::NewStudyProposal proposal;
    RecorderDeviceSettings devicesSeen; // as handed to the source
    std::vector<int> statusSeen; // at the download, the erase and the tail
    // Id of the study the processing tail received; it stays 0 when no hand-over happens.
    int handedOver = 0;

    holter::TNewStudyWorkflow workflow{db, nullptr, dialogs()};

    // Fixes the workflow's clock at 2026-12-12 23:55:07, which yields the studyDateTime
    // "20261212235507" checked later.
    NewStudyTest()
    {
        // The texts as a user of the Spanish interface reads them, whatever
        // language an earlier test of the program left set.
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage("es");
        db.addPatient(patient);
        db.setConfig("adquisition/source", "usb");
        workflow.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(23, 55, 7)); };
        // Logs the requested key and the device settings. "serial" goes to the real factory, whose
        // refusal gives the "no es válido" text; "broken" throws a device error; every other key
        // gets a FakeSource.
        workflow.createSource = [this](const std::string& key,
                                       const RecorderDeviceSettings& devices) -> std::unique_ptr<TSource> {
            calls.push_back("source " + key);
            devicesSeen = devices;
            if (key == "serial")
                return holter::createRecordingSource(key, devices);
            if (key == "broken")
                throw holter::DeviceError("No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)");
            return std::make_unique<FakeSource>(calls);
        };
    }

    // Each callback appends its name to calls, so the calls vector records the path the workflow
    // took. The record is filled only on mrOk, and acquire also checks that the study is open in
    // the database while acquiring.
    holter::NewStudyDialogs dialogs()
    {
        holter::NewStudyDialogs d;
        d.sourceConfig = [this] { calls.push_back("source config"); };
        d.studyData = [this](const holter::NewStudyProposal& p, StudyData& record) {
            calls.push_back("study data");
            proposal = p;
            if (studyDataResult == mrOk) {
                record.patientId = patient.id;
                record.recordingDateTime = "20261211080000";
                record.doctorName = "Dra. Sosa";
            }
            return studyDataResult;
        };
        d.connectRecorder = [this] {
            calls.push_back("connect");
            return connectResult;
        };
        d.acquire = [this](THolterStudy* study, TSource* source) {
            calls.push_back("acquire");
            EXPECT_NE(source, nullptr);
            EXPECT_TRUE(db.isStudyOpen(study->id));
            if (duringAcquire)
                duringAcquire(study);
            return acquireResult;
        };
        d.dumpRecorderEvents = [this](THolterStudy* study) {
            calls.push_back("dump");
            statusSeen.push_back(study->status);
            if (duringDump)
                duringDump(study);
        };
        d.clearRecorder = [this] { calls.push_back("clear"); };
        d.processingTail = [this](TStudyHandle study) {
            calls.push_back("tail");
            statusSeen.push_back(study->status);
            handedOver = study->id;
        };
        return d;
    }

    // True if any of the six per-study files exists in the database folder, used to check that a
    // discarded study left nothing behind.
    bool filesOf(int id)
    {
        for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
            if (fs::exists(studyFile(db.getFolder(), id, ext)))
                return true;
        return false;
    }
};

// The source key is passed exactly as configured ("USB"), as the "source USB" entry shows, and the
// empty lead2 setting must not stop the run.
TEST_F(NewStudyTest, ACompleteUsbRunStoresTheRecordAndHandsAnAcquiredStudyOver)
{
    db.setConfig("adquisition/source", "USB");
    db.setConfig("adquisition/userDefinedECGGain", "1");
    db.setConfig("adquisition/ECGGain", "2.5");
    db.setConfig("adquisition/lead2", "");
    db.setConfig("adquisition/lead1", "I");
    db.setConfig("adquisition/lead3", "III");
    db.setConfig(kUsbDeviceKey, "0403:6001");
    // Yes to the process-now question is what brings "tail" into the call list.
    prompts.answers = {IUserMessages::Yes};
    workflow.FileNewExecute();

    EXPECT_EQ(calls, (std::vector<std::string>{"study data", "connect", "source USB", "acquire", "source deleted",
                                               "dump", "clear", "tail"}));
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{kProcessNow}));
    EXPECT_EQ(statusSeen, (std::vector<int>{ACQUIRED_STUDY, ACQUIRED_STUDY}));
    EXPECT_EQ(proposal.recordingSource, "USB");
    // The source is opened with the device settings of the workflow's database.
    EXPECT_EQ(devicesSeen.usbDevice, "0403:6001");
    // Without a card the proposed start is midnight of the day before the real current date, not
    // of workflow.now, and no battery load is proposed.
    EXPECT_EQ(proposal.recordingStart, QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    EXPECT_EQ(proposal.batteryLoad, "");

    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    const StudyData& s = studies[0];
    EXPECT_EQ(s.id, handedOver);
    EXPECT_EQ(s.status, ACQUIRED_STUDY);
    EXPECT_EQ(s.patientId, patient.id);
    EXPECT_EQ(s.studyDateTime, "20261212235507");
    EXPECT_EQ(s.recordingDateTime, "20261211080000");
    EXPECT_EQ(s.doctorName, "Dra. Sosa");
    EXPECT_EQ(s.ECGSampleFormat, "signed char");
    EXPECT_EQ(s.ECGChannels, "3");
    EXPECT_EQ(s.ECGSamplingRate, "100");
    // Gains follow the user-defined ECGGain of 2.5, not the source's ±2.0 range.
    EXPECT_EQ(s.ECGGainMin, "-2.50");
    EXPECT_EQ(s.ECGGainMax, "2.50");
    THolterStudy* study = db.openStudy(s.id);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->deviceProperties["device_type"], "fake");
    EXPECT_EQ(study->deviceProperties["serial_number"], "p:serial_number");
    EXPECT_EQ(study->deviceProperties["recording_length"], "p:recording_length");
    db.closeStudy(study);
}

// Each case scripts the configured source, the three dialog results and the prompt answers, then
// checks the calls made, the texts shown and what was stored.
TEST_F(NewStudyTest, EveryEarlyExitLeavesTheDatabaseAsTheUserChose)
{
    struct Case {
        const char* name;
        std::string source;
        ModalResult studyData, connect, acquire;
        std::vector<IUserMessages::Answer> answers;
        std::vector<std::string> calls;
        std::vector<std::string> texts;
        int storedStatus; // -1: nothing stored
    } cases[] = {
        {"no source configured", "", mrOk, mrOk, mrOk, {}, {"source config"},
         {"Debe definir el origen de la grabación para poder adquirir la señal."}, -1},
        {"study data not confirmed", "usb", mrCancel, mrOk, mrOk, {}, {"study data"}, {}, -1},
        {"recorder not attached", "lpt1", mrOk, mrCancel, mrOk, {}, {"study data", "connect"}, {}, -1},
        {"unknown link", "serial", mrOk, mrOk, mrOk, {}, {"study data", "connect", "source serial"},
         {"Error al crear estudio: El origen de grabación definido no es válido"}, -1},
        {"recorder not reachable", "broken", mrOk, mrOk, mrOk, {}, {"study data", "connect", "source broken"},
         {"Error al crear estudio: No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)"}, -1},
        {"incomplete, given up", "usb", mrOk, mrOk, mrCancel, {IUserMessages::No},
         {"study data", "connect", "source usb", "acquire", "source deleted"}, {kIncomplete}, -1},
        // Esc on the question goes on, and no erase is offered.
        {"incomplete, kept", "usb", mrOk, mrOk, mrCancel, {},
         {"study data", "connect", "source usb", "acquire", "source deleted", "dump", "tail"},
         {kIncomplete, kProcessNow}, ACQUIRED_STUDY},
        {"not processed now", "lpt2", mrOk, mrOk, mrOk, {IUserMessages::No},
         {"study data", "connect", "source lpt2", "acquire", "source deleted", "clear"}, {kProcessNow},
         ACQUIRED_STUDY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty database with calls and prompt texts cleared, so its
        // expectations see only its own run.
        for (const StudyData& s : studiesOf(db))
            db.deleteStudy(s.id);
        calls.clear();
        prompts.texts.clear();
        db.setConfig("adquisition/source", c.source);
        studyDataResult = c.studyData;
        connectResult = c.connect;
        acquireResult = c.acquire;
        // An empty answer list leaves the question unanswered, which the workflow takes as Esc.
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        workflow.FileNewExecute();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(prompts.texts, c.texts);
        const auto studies = studiesOf(db);
        if (c.storedStatus < 0) {
            EXPECT_TRUE(studies.empty());
            // Numbers are taken from 1 + the highest in use: 1 each time.
            EXPECT_FALSE(filesOf(1));
        } else {
            ASSERT_EQ(studies.size(), 1u);
            EXPECT_EQ(studies[0].status, c.storedStatus);
            // A study stored by an early exit must also be closed by the time FileNewExecute
            // returns.
            EXPECT_FALSE(db.isStudyOpen(studies[0].id));
        }
    }
}

TEST_F(NewStudyTest, AnErrorAfterCreationClosesTheStudyAndDeletesItWhileNew)
{
    int id = 0;
    // Throwing while the study is still new: its files must exist at this point, and the
    // exception's text is appended to "Error al crear estudio: ".
    duringAcquire = [&](THolterStudy* study) {
        id = study->id;
        EXPECT_TRUE(filesOf(id));
        throw std::runtime_error("disco lleno");
    };
    workflow.FileNewExecute();
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"Error al crear estudio: disco lleno"}));
    EXPECT_FALSE(db.isStudyOpen(id));
    EXPECT_FALSE(filesOf(id));
    EXPECT_TRUE(studiesOf(db).empty());
    // Even on the error path the source is destroyed, and that is the last logged call.
    EXPECT_EQ(calls.back(), "source deleted");

    // Once acquired the study stays, closed; an error without a text gets
    // the fixed one.
    prompts.texts.clear();
    duringAcquire = {};
    // A non-standard exception thrown after acquisition: the study is already acquired, so it is
    // kept closed instead of deleted.
    duringDump = [&](THolterStudy* study) {
        id = study->id;
        throw 42;
    };
    workflow.FileNewExecute();
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"Error no especificado al crear estudio"}));
    EXPECT_FALSE(db.isStudyOpen(id));
    ASSERT_EQ(studiesOf(db).size(), 1u);
    EXPECT_EQ(studiesOf(db)[0].status, ACQUIRED_STUDY);
}

namespace {

// A card's file: a header giving the rate, an event table with these
// entries (the rest unused), then `seconds` of three channels.
std::string cardFile(int rate, const std::vector<uint32_t>& entries, int seconds)
{
    // 512-byte zeroed header with the rate as decimal text at offset 4 and "95%" at offset 152,
    // which becomes proposal.batteryLoad.
    std::string h(512, '\0');
    const std::string r = std::to_string(rate);
    h.replace(4, r.size(), r);
    h.replace(152, 3, "95%");
    std::string table;
    // Event table of 1280 four-byte little-endian entries, unused slots filled with 0xFFFFFFFF, so
    // the table takes 5120 bytes.
    for (int i = 0; i < 1280; ++i) {
        const uint32_t e = i < static_cast<int>(entries.size()) ? entries[i] : 0xFFFFFFFFu;
        for (int shift = 0; shift < 32; shift += 8)
            table += static_cast<char>((e >> shift) & 0xFF);
    }
    // Then one zero byte per channel and sample: at 100 Hz for 60 s that is 3 × 100 × 60 = 18000
    // bytes, which is proposed as "0:01 horas".
    return h + table + std::string(static_cast<size_t>(3 * rate * seconds), '\0');
}

} // namespace

TEST_F(NewStudyTest, AMemoryCardProposesItsStartAndWarnsOfItsBattery)
{
    FakeDrives drives;
    drives.add(dir.path() / "card", true);
    db.setConfig("adquisition/source", "Memory card");

    // The prompt cancelled, then no card: nothing is created.
    workflow.FileNewExecute();
    prompts.oks = {true};
    workflow.FileNewExecute();
    EXPECT_EQ(prompts.texts,
              (std::vector<std::string>{kInsertCard, kInsertCard,
                                        "Error: No se encontró ningún dispositivo removible o tarjeta de memoria "
                                        "con grabación Holter."}));
    EXPECT_TRUE(calls.empty());

    // A low-battery mark at 5:07:30 of a 100 Hz recording.
    writeBytes(dir.path() / "card/HOLTER.ECG", cardFile(100, {0x10000000u | 1845000u}, 60));
    drives.created = holter::DateTimeParts{2009, 6, 16, 8, 30, 0};
    prompts.texts.clear();
    prompts.kinds.clear();
    prompts.oks = {true};
    prompts.answers = {IUserMessages::No};
    // The real factory reads the card file, so no "source" entry and no "source deleted" appear in
    // calls.
    workflow.createSource = holter::createRecordingSource;
    workflow.FileNewExecute();
    // Insert-card prompt, battery warning, then the process-now question; the warning's time keeps
    // hours and minutes only (5:07).
    ASSERT_EQ(prompts.texts.size(), 3u);
    EXPECT_EQ(prompts.kinds[1], ScriptedMessages::Warning);
    EXPECT_EQ(prompts.texts[1],
              "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las 5:07 horas de grabación).");
    EXPECT_EQ(prompts.texts[2], kProcessNow);
    EXPECT_EQ(proposal.recordingStart, QDateTime(QDate(2009, 6, 16), QTime(8, 30, 0)));
    EXPECT_EQ(proposal.batteryLoad, "95%");
    EXPECT_EQ(proposal.recordingLength, "0:01 horas");
    EXPECT_EQ(proposal.recordingSource, "Memory card");
    // No connect dialog for a card; its marks are offered, then the erase.
    EXPECT_EQ(calls, (std::vector<std::string>{"study data", "acquire", "dump", "clear"}));
    ASSERT_EQ(studiesOf(db).size(), 1u);
    EXPECT_EQ(studiesOf(db)[0].ECGSamplingRate, "100");

    // A header date that is no date: yesterday at midnight; no mark, no warning.
    writeBytes(dir.path() / "card/HOLTER.ECG", cardFile(100, {}, 60));
    // Without a creation time for the card, the start falls back to midnight of the day before the
    // current date.
    drives.created.reset();
    prompts.texts.clear();
    prompts.oks = {true};
    prompts.answers = {IUserMessages::No};
    // Cancelling the study data dialog stops the run after the proposal is made, so only the
    // insert-card text is shown; this stays in force for the next run too.
    studyDataResult = mrCancel;
    workflow.FileNewExecute();
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{kInsertCard}));
    EXPECT_EQ(proposal.recordingStart, QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));

    // A card whose recorder stopped for a flat battery at 22:41 (a battery
    // mark that is no patient event): the stop is what the user is told.
    writeBytes(dir.path() / "card/HOLTER.ECG", cardFile(100, {3000u, 0x90000000u | 8166000u}, 60));
    prompts.texts.clear();
    prompts.kinds.clear();
    prompts.oks = {true};
    workflow.FileNewExecute();
    // With study data still cancelled, only the insert-card prompt and the flat-battery warning
    // appear, and the stop replaces the low-battery warning.
    ASSERT_EQ(prompts.texts.size(), 2u);
    EXPECT_EQ(prompts.kinds[1], ScriptedMessages::Warning);
    EXPECT_EQ(prompts.texts[1], "ADVERTENCIA: la grabación se detuvo a las 22:41 horas\npor haberse agotado la batería.");
}
