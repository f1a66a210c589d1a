// An import on a full disk: a processing whose classes cannot be stored is
// not stored as processed, and a study being taken back goes even when its
// close cannot save.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "recorders/importFixtures.h"
#include "recorders/importFlow.h"
#include "support/database.h"
#include "support/fileSizeLimit.h"
#include "support/syscallKill.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ImportRecoveryTest : ::testing::Test, ImportParts {
    fs::path recording = dir.path() / "rec.ecg";

    void SetUp() override { writeRecordingFile(recording, kMinimalHeader, countingSamples(250 * 4, 3)); }
};

TEST_F(ImportRecoveryTest, ClassesThatCannotBeStoredLeaveTheStudyAcquired)
{
    std::unique_ptr<FileSizeLimit> fullDisk;
    processing.preResults = {mrContinue};
    processing.processResults = {mrCancel}; // incomplete; the user goes on
    processing.onProcess = [&](THolterStudy* study) {
        // Beats in one labelled class, whose file outgrows what the disk
        // has left; the study's record and index still fit.
        TBeatClass* cls = study->classification->newClass();
        cls->setType(1, nullptr);
        for (int i = 0; i < 2000; ++i) {
            TBeat beat(0, study->signal);
            beat.time = 0.5 + i * 0.001;
            cls->addBeat(study->beats->addBeat(beat));
        }
        // The beats would reach the file with the classes: they go first.
        dynamic_cast<TRawFileBeatList&>(*study->beats).sync();
        fullDisk = std::make_unique<FileSizeLimit>(6000);
    };
    // The import did store the study: it is told what failed, why, and what
    // was kept, not that the study could not be made.
    EXPECT_EQ(flow.importRecordingFile(recording.string()), TImportFlow::Acquired);
    fullDisk.reset();

    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].status, ACQUIRED_STUDY);
    ASSERT_FALSE(prompts.shown.empty());
    const std::string expected = "No se pudo guardar el estudio procesado: no se pudo escribir el archivo \""
                                 + db.studyFilePath(studies[0].id, ".class").string()
                                 + "\": el archivo supera el tamaño que admite el disco. El estudio quedó guardado "
                                   "como adquirido, con su ECG; deberá procesarlo de nuevo.";
    EXPECT_EQ(prompts.shown.back(), expected);
}

// Only the pre-processing's copy fails for space: the import is no failure
// to create the study, which stays acquired with its recording, and the
// user is told what failed, why and what was kept; no scratch file is left.
TEST_F(ImportRecoveryTest, APreProcessingCopyWithoutSpaceKeepsTheStudyAcquired)
{
    std::string scratch;
    processing.preResults = {mrOk};
    processing.onPreProcess = [&](THolterStudy*, TSignal*) {
        scratch = (dbFolder / "19999999.ecg").string();
        throw holter::FileError("error writing file", scratch, ENOSPC);
    };
    prompts.answers = {true};
    EXPECT_EQ(flow.importRecordingFile(recording.string()), TImportFlow::Acquired);
    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].status, ACQUIRED_STUDY);
    EXPECT_EQ(processing.calls, std::vector<std::string>{"preProcess"});
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back(), "No se pudo hacer la copia del ECG para el pre-procesamiento: no se pudo escribir el archivo "
                                    "\"" + scratch + "\": no queda espacio en el disco. El estudio quedó "
                                    "guardado como adquirido, con su ECG; puede procesarlo más tarde.");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dbFolder))
        files += entry.path().extension() == ".ecg";
    EXPECT_EQ(files, 1u);
}

// The acquisition stops, or fails, and the close of the new study cannot
// save (its class file's name is taken by a folder): the study, its files
// and its patient go all the same.
TEST_F(ImportRecoveryTest, TakenBackStudyGoesWhenItsCloseFails)
{
    struct Case {
        const char* name;
        ModalResult result;
        bool throws;
        TImportFlow::Outcome outcome;
    };
    const Case cases[] = {
        {"incomplete", mrCancel, false, TImportFlow::NotAcquired},
        {"failed", mrOk, true, TImportFlow::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acquire.result = c.result;
        acquire.onRun = [&] {
            const fs::path classes = db.studyFilePath(acquire.study->id, ".class");
            fs::remove(classes);
            fs::create_directory(classes);
            if (c.throws)
                throw std::runtime_error("fallo del origen");
        };
        prompts.shown.clear();
        const size_t patientsBefore = patientsOf(db).size();
        EXPECT_EQ(flow.importRecordingFile(recording.string()), c.outcome);
        EXPECT_EQ(prompts.shown.size(), 1u);
        EXPECT_TRUE(studiesOf(db).empty());
        EXPECT_EQ(patientsOf(db).size(), patientsBefore);
        for (const auto& entry : fs::directory_iterator(dbFolder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "STUDIES" || name == "PATIENTS" || name == "HEADINGS" || name == "LOCK"
                        || name == "DefaultReportOptions")
                << name;
        }
    }
}

// An import killed after its patient was written and before its study was
// stored as acquired (a crash, a power cut) leaves no patient without a
// study: the next start removes the patient the import made, so importing
// again makes one patient, not two. Killed once the study is stored, the
// patient stays, and so does a patient the user made, study or not.
TEST(ImportKilled, LeavesNoPatientWithoutAStudy)
{
    using syscallkill::Call;
    ScopedTypeLabels labels;
    struct Case {
        const char* name;
        std::function<bool(const Call&)> stopAt;
        bool studyStored;
    };
    const Case cases[] = {
        {"before the study is listed", syscallkill::nth(Call::Rename, "/STUDIES"), false},
        {"copying the samples", syscallkill::after(syscallkill::nth(Call::Rename, "/STUDIES"), Call::Write), false},
        {"storing it as acquired", syscallkill::nth(Call::Rename, "/STUDIES", 2), false},
        {"once stored, before the patient is kept", syscallkill::nth(Call::Rename, "/PATIENTS", 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "HOLTER.DB";
        const fs::path settings = dir.path() / "settings.ini";
        const fs::path recording = dir.path() / "rec.ecg";
        writeRecordingFile(recording, kMinimalHeader, countingSamples(250 * 4, 3));
        PatientData own;
        own.name = "Eva";
        TRawFileHolterDatabase(folder, settings).addPatient(own);

        auto import = [&] {
            TRawFileHolterDatabase db(folder, settings);
            ScriptedAcquire acquire;
            ScriptedProcessing processing;
            RecordedPrompts prompts;
            prompts.answers = {false};  // not processed now
            TImportFlow flow(db, acquire, processing, prompts);
            return flow.importRecordingFile(recording.string());
        };
        ASSERT_EQ(syscallkill::runKilledAt([&] { import(); }, c.stopAt), syscallkill::Outcome::Killed);

        auto names = [](TRawFileHolterDatabase& db) {
            std::vector<std::string> out;
            for (const PatientData& p : patientsOf(db)) {
                out.push_back(p.name);
                EXPECT_FALSE(p.importPending) << p.name;
            }
            return out;
        };
        {
            TRawFileHolterDatabase db(folder, settings);
            EXPECT_EQ(studiesOf(db).size(), c.studyStored ? 1u : 0u);
            const std::vector<std::string> expected =
                c.studyStored ? std::vector<std::string>{"Eva", "Ana"} : std::vector<std::string>{"Eva"};
            EXPECT_EQ(names(db), expected);
        }
        if (c.studyStored)
            continue;
        EXPECT_EQ(import(), TImportFlow::Acquired);
        TRawFileHolterDatabase db(folder, settings);
        EXPECT_EQ(names(db), (std::vector<std::string>{"Eva", "Ana"}));
        ASSERT_EQ(studiesOf(db).size(), 1u);
        EXPECT_EQ(studiesOf(db)[0].patientId, patientsOf(db)[1].id);
    }
}

// A legacy recording carries no signature; bytes that are no header (a
// file of noise) are refused before anything is stored.
TEST_F(ImportRecoveryTest, NoiseIsNoLegacyRecording)
{
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 16);
    }
    const fs::path file = dir.path() / "noise.bin";
    writeBytes(file, noise);
    EXPECT_EQ(flow.importLegacyFile(file.string()), TImportFlow::Failed);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{kNotValid});
    EXPECT_EQ(acquire.runs, 0);
    EXPECT_TRUE(studiesOf(db).empty());
}

} // namespace
