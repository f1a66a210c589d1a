// An import on a full disk: a processing whose classes cannot be stored is
// not stored as processed, and a study being taken back goes even when its
// close cannot save.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "recorders/importFixtures.h"
#include "recorders/importFlow.h"
#include "support/database.h"
#include "support/fileSizeLimit.h"

#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ(flow.importRecordingFile(recording.string()), TImportFlow::Failed);
    fullDisk.reset();

    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].status, ACQUIRED_STUDY);
    ASSERT_FALSE(prompts.shown.empty());
    const std::string expected = "Error al crear estudio: No se pudo escribir el archivo (archivo \""
                                 + db.studyFilePath(studies[0].id, ".class").string()
                                 + "\"): el archivo supera el tamaño que admite el disco";
    EXPECT_EQ(prompts.shown.back(), expected);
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
        size_t patientsKept; // an incomplete acquisition keeps its patient
    };
    const Case cases[] = {
        {"incomplete", mrCancel, false, TImportFlow::NotAcquired, 1},
        {"failed", mrOk, true, TImportFlow::Failed, 0},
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
        EXPECT_EQ(patientsOf(db).size(), patientsBefore + c.patientsKept);
        for (const auto& entry : fs::directory_iterator(dbFolder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "STUDIES" || name == "PATIENTS" || name == "HEADINGS" || name == "LOCK"
                        || name == "DefaultReportOptions")
                << name;
        }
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
