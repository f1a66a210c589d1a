#include "recorders/importFlow.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "recorders/importFixtures.h"
#include "recorders/recordingHeader.h"
#include "support/acquiredStudy.h"
#include "support/database.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = readBytes(e.path());
    return files;
}

std::string samplesOf(const fs::path& ecgFile)
{
    return readBytes(ecgFile).substr(4096);
}

struct ImportFlowTest : ::testing::Test, ImportParts {
    fs::path file(const char* name) const { return dir.path() / name; }
    fs::path ecgOf(int studyId) const { return db.studyFilePath(studyId, ".ecg"); }

    // The single study and patient of the database.
    StudyData onlyStudy()
    {
        const auto studies = studiesOf(db);
        EXPECT_EQ(studies.size(), 1u);
        return studies.empty() ? StudyData{} : studies.front();
    }
    PatientData onlyPatient()
    {
        const auto patients = patientsOf(db);
        EXPECT_EQ(patients.size(), 1u);
        return patients.empty() ? PatientData{} : patients.front();
    }
};

TEST_F(ImportFlowTest, MinimalRecordingFileBecomesAnAcquiredStudy)
{
    const std::string samples = countingSamples(250 * 2, 3);
    writeRecordingFile(file("min.ecg"), kMinimalHeader, samples);
    prompts.answers = {false};
    ASSERT_EQ(flow.importRecordingFile(file("min.ecg").string()), TImportFlow::Acquired);

    EXPECT_EQ(prompts.shown, std::vector<std::string>{kProcessQuestion});
    EXPECT_EQ(acquire.formatSeen, std::make_pair(3, 250));
    const PatientData patient = onlyPatient();
    EXPECT_EQ(patient.name, "Ana");
    EXPECT_EQ(patient.surname, "Diaz");
    const StudyData study = onlyStudy();
    EXPECT_EQ(study.patientId, patient.id);
    EXPECT_EQ(study.status, ACQUIRED_STUDY);
    EXPECT_EQ(study.patientAge, "40");
    EXPECT_EQ(study.institutionName, "X");
    EXPECT_EQ(study.recordingDateTime, "20090617143005");
    EXPECT_EQ(study.studyDateTime, "20090617143005");
    EXPECT_EQ(study.ECGChannelNames, "0=I;1=II;2=III;");
    EXPECT_FALSE(db.isStudyOpen(study.id));
    EXPECT_EQ(samplesOf(ecgOf(study.id)), samples);

    THolterStudy* opened = db.openStudy(study.id);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->deviceProperties.at("model"), "B");
    EXPECT_EQ(opened->deviceProperties.at("device_type"), "usb");
    EXPECT_EQ(opened->deviceProperties.count("date"), 0u);
    EXPECT_STREQ(opened->signal->channels[2]->getName(), "III");
    db.closeStudy(opened);
}

// A study made through the model, its ".ecg" imported into a second database.
TEST_F(ImportFlowTest, RoundTripOfAStudysEcgFile)
{
    TempDir other;
    TRawFileHolterDatabase source(other.path() / "HOLTER.DB", other.path() / "settings.ini");
    const std::string frames = countingSamples(250 * 20, 3);
    THolterStudy* made = newStudyWithFrames(source, 250, 3, frames, "20260315071530");
    const std::map<std::string, std::string> texts = {
        {"patient/name", "María José"},     {"patient/surname", "Núñez Peña"}, {"patient/gender", "Femenino"},
        {"patient/birthDate", "19700101"},  {"patient/personID", "DNI-ñ 1"},   {"patient/hospitalID", "HC-ü"},
        {"patient/socialSecurity", "SS ç"}, {"patient/address", "Av. Güemes"}, {"patient/city", "Córdoba"},
        {"patient/state", "Río Negro"},     {"patient/phoneNumber", "+54 9"},  {"patient/age", "56 años"},
        {"patient/weight", "61"},           {"patient/height", "1,62"},       {"institutionName", "Clínica Ñ"},
        {"doctorName", "Dra. Pérez"},       {"referringDoctorName", "Dr. Ávila"},
    };
    for (const auto& [key, value] : texts)
        made->properties[key] = value;
    const char* names[] = {"I", "II", "III"};
    for (int i = 0; i < 3; ++i)
        made->signal->channels[i]->setName(names[i]);
    for (const char* key : {"device_type", "serial_number", "model", "battery_load", "recording_length"})
        made->deviceProperties[key] = std::string("valor ") + key;
    const std::map<std::string, std::string> device = made->deviceProperties;
    source.saveStudy(made);
    const fs::path ecg = source.studyFilePath(made->id, ".ecg");
    source.closeStudy(made);

    prompts.answers = {false};
    ASSERT_EQ(flow.importRecordingFile(ecg.string()), TImportFlow::Acquired);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{kProcessQuestion});

    const PatientData p = onlyPatient();
    EXPECT_EQ(p.name, "María José");
    EXPECT_EQ(p.surname, "Núñez Peña");
    EXPECT_EQ(p.gender, "Femenino");
    EXPECT_EQ(p.birthDate, "19700101");
    EXPECT_EQ(p.personID, "DNI-ñ 1");
    EXPECT_EQ(p.hospitalID, "HC-ü");
    EXPECT_EQ(p.socialSecurity, "SS ç");
    EXPECT_EQ(p.address, "Av. Güemes");
    EXPECT_EQ(p.city, "Córdoba");
    EXPECT_EQ(p.state, "Río Negro");
    EXPECT_EQ(p.phoneNumber, "+54 9");
    const StudyData s = onlyStudy();
    EXPECT_EQ(s.patientAge, "56 años");
    EXPECT_EQ(s.patientWeight, "61");
    EXPECT_EQ(s.patientHeight, "1,62");
    EXPECT_EQ(s.institutionName, "Clínica Ñ");
    EXPECT_EQ(s.doctorName, "Dra. Pérez");
    EXPECT_EQ(s.referringDoctorName, "Dr. Ávila");
    EXPECT_EQ(s.recordingDateTime, "20260315071530");
    EXPECT_EQ(s.ECGChannels, "3");
    EXPECT_EQ(s.ECGSamplingRate, "250");
    EXPECT_EQ(s.ECGChannelNames, "0=I;1=II;2=III;");

    THolterStudy* imported = db.openStudy(s.id);
    ASSERT_NE(imported, nullptr);
    for (const auto& [key, value] : device)
        EXPECT_EQ(imported->deviceProperties[key], value) << key;
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(imported->signal->channels[i]->getName(), names[i]);
    db.closeStudy(imported);
    EXPECT_EQ(samplesOf(ecgOf(s.id)), samplesOf(ecg));
    EXPECT_EQ(samplesOf(ecgOf(s.id)), frames);
}

TEST_F(ImportFlowTest, LegacyRecipeBecomesAStudyOfThreeChannelsAt100Hz)
{
    const std::string samples = countingSamples(100 * 3, 3);
    writeLegacyFile(file("PAC.DAT"), LegacyFields{}, samples, '\x55');
    flow.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(23, 45, 7)); };
    prompts.answers = {false};
    ASSERT_EQ(flow.importLegacyFile(file("PAC.DAT").string()), TImportFlow::Acquired);

    EXPECT_EQ(acquire.formatSeen, std::make_pair(3, 100));
    const PatientData p = onlyPatient();
    EXPECT_EQ(p.name, "Juan Perez");
    EXPECT_EQ(p.hospitalID, "H-77");
    const StudyData s = onlyStudy();
    EXPECT_EQ(s.recordingDateTime, "20010305143000");
    EXPECT_EQ(s.studyDateTime, "20261212234507");
    EXPECT_EQ(s.doctorName, "Dr. Gomez");
    EXPECT_EQ(readBytes(ecgOf(s.id)).substr(4096), samples);

    THolterStudy* study = db.openStudy(s.id);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->signal->channelCount, 3);
    EXPECT_EQ(study->signal->samplingRate, 100);
    EXPECT_DOUBLE_EQ(study->signal->minValue, -4.0);
    EXPECT_DOUBLE_EQ(study->signal->maxValue, 4.0);
    EXPECT_STREQ(study->signal->channels[0]->getName(), "Canal 1");
    EXPECT_STREQ(study->signal->channels[2]->getName(), "Canal 3");
    for (const auto& [key, value] : study->deviceProperties)
        EXPECT_EQ(value, "") << key;
    db.closeStudy(study);
}

// An invalid recording date warns before the acquisition and is replaced.
TEST_F(ImportFlowTest, InvalidRecordingDateWarnsAndIsReplaced)
{
    std::string header = kMinimalHeader;
    header.replace(header.find("<recordingDateTime>20090617143005"), 33, "<recordingDateTime>20090230143005");
    writeRecordingFile(file("a.ecg"), header, countingSamples(10, 3));
    std::string noDate = kMinimalHeader;
    noDate.replace(noDate.find("<recordingDateTime>"), 52, "");
    writeRecordingFile(file("b.ecg"), noDate, countingSamples(10, 3));
    LegacyFields legacy;
    legacy.recordingDate = "31-02-2001";
    writeLegacyFile(file("c.dat"), legacy, countingSamples(10, 3));
    legacy.recordingDate = "5-3-2001";
    writeLegacyFile(file("d.dat"), legacy, countingSamples(10, 3));

    std::vector<std::string> shownAtAcquisition;
    acquire.onRun = [&] { shownAtAcquisition = prompts.shown; };
    for (const char* name : {"a.ecg", "b.ecg", "c.dat", "d.dat"}) {
        SCOPED_TRACE(name);
        prompts.shown.clear();
        prompts.answers = {false};
        const std::string path = file(name).string();
        const bool legacyFile = path.ends_with(".dat");
        ASSERT_EQ(legacyFile ? flow.importLegacyFile(path) : flow.importRecordingFile(path), TImportFlow::Acquired);
        EXPECT_EQ(shownAtAcquisition, std::vector<std::string>{kDateWarning});
        EXPECT_EQ(studiesOf(db).back().recordingDateTime, "20010101000000");
    }
}

// A failed import leaves the database folder as it was.
TEST_F(ImportFlowTest, FailuresStoreNothing)
{
    // Something stored before, so that the tables exist and hold a row.
    THolterStudy* earlier = newStudyWithFrames(db, 250, 3, countingSamples(10, 3));
    db.saveStudy(earlier);
    db.closeStudy(earlier);

    auto withEcg = [](const std::string& ecg) {
        std::string h = kMinimalHeader;
        const size_t from = h.find("<ecg>");
        const size_t to = h.find("</ecg>") + 6;
        return h.replace(from, to - from, ecg);
    };
    const std::string samples = countingSamples(50, 3);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool legacy;
        std::string message;
    };
    const std::string dtd = "<!DOCTYPE holterFile [<!ENTITY a \"a\">]>";
    const std::vector<Case> cases = {
        {"not xml", [&](const fs::path& f) { writeRecordingFile(f, "MZ\x90 binary", samples); }, false,
         "Error al crear estudio: No es una grabación de este sistema: " + file("case.bin").string()},
        {"other root", [&](const fs::path& f) { writeRecordingFile(f, "<study/>", samples); }, false, kNotValid},
        {"dtd", [&](const fs::path& f) { writeRecordingFile(f, dtd + kMinimalHeader, samples); }, false, kNotValid},
        {"no ecg", [&](const fs::path& f) { writeRecordingFile(f, withEcg(""), samples); }, false, kNotValid},
        {"rate 0",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>3</channels><samplingRate>0</samplingRate></ecg>"), samples);
         },
         false, kNotValid},
        {"rate abc",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>3</channels><samplingRate>abc</samplingRate></ecg>"),
                                samples);
         },
         false, kNotValid},
        {"rate 100000",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>3</channels><samplingRate>100000</samplingRate></ecg>"),
                                samples);
         },
         false, kNotValid},
        // A rate the workstation cannot process is refused in the user's words.
        {"rate 360",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>2</channels><samplingRate>360</samplingRate></ecg>"),
                                samples);
         },
         false,
         "Error al crear estudio: La grabación tiene una frecuencia de muestreo de 360 Hz; solo pueden procesarse "
         "grabaciones de 100 Hz o de 250 Hz."},
        {"rate 1000",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>3</channels><samplingRate>1000</samplingRate></ecg>"),
                                samples);
         },
         false, "Error al crear estudio: La grabación tiene una frecuencia de muestreo de 1000 Hz;"},
        {"5 channels",
         [&](const fs::path& f) {
             writeRecordingFile(f, withEcg("<ecg><channels>5</channels><samplingRate>250</samplingRate></ecg>"),
                                samples);
         },
         false, kNotValid},
        {"channel id x",
         [&](const fs::path& f) {
             writeRecordingFile(f,
                                withEcg("<ecg><channels>3</channels><samplingRate>250</samplingRate><channelList>"
                                        "<channel id=\"x\" name=\"I\"/></channelList></ecg>"),
                                samples);
         },
         false, "Error al crear estudio: 'x' is not a valid integer value"},
        {"header only", [&](const fs::path& f) { writeRecordingFile(f, kMinimalHeader, ""); }, false, kNotValid},
        // Bytes after the header that make no whole sample of every channel.
        {"part of one frame", [&](const fs::path& f) { writeRecordingFile(f, kMinimalHeader, "\x01\x02"); }, false,
         kNotValid},
        {"missing", [](const fs::path&) {}, false, "Error al crear estudio: No se pudo abrir el archivo"},
        {"legacy header only", [&](const fs::path& f) { writeLegacyFile(f, LegacyFields{}, ""); }, true, kNotValid},
        {"legacy part of one frame", [&](const fs::path& f) { writeLegacyFile(f, LegacyFields{}, "\x01\x02"); },
         true, kNotValid},
        {"legacy short", [&](const fs::path& f) { writeBytes(f, legacyHeaderBytes(LegacyFields{})); }, true,
         kNotValid},
        {"legacy missing", [](const fs::path&) {}, true, "Error al crear estudio: No se pudo abrir el archivo"},
    };
    const auto folderBefore = filesOf(dbFolder);
    const auto studiesBefore = studiesOf(db);
    const auto patientsBefore = patientsOf(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = file("case.bin");
        fs::remove(f);
        c.make(f);
        prompts.shown.clear();
        const auto outcome = c.legacy ? flow.importLegacyFile(f.string()) : flow.importRecordingFile(f.string());
        EXPECT_EQ(outcome, TImportFlow::Failed);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].substr(0, c.message.size()), c.message);
        EXPECT_EQ(acquire.runs, 0);
        EXPECT_EQ(filesOf(dbFolder), folderBefore);
        EXPECT_EQ(studiesOf(db), studiesBefore);
        EXPECT_EQ(patientsOf(db), patientsBefore);
    }

    // Errors once the study exists take it back with the patient.
    writeRecordingFile(file("ok.ecg"), kMinimalHeader, samples);
    acquire.onRun = [] { throw std::runtime_error("fallo del origen"); };
    prompts.shown.clear();
    EXPECT_EQ(flow.importRecordingFile(file("ok.ecg").string()), TImportFlow::Failed);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{"Error al crear estudio: fallo del origen"});
    acquire.onRun = [] { throw 42; };
    prompts.shown.clear();
    EXPECT_EQ(flow.importLegacyFile(file("ok.ecg").string()), TImportFlow::Failed);
    EXPECT_EQ(prompts.shown.back(), "Error no especificado al crear estudio");
    EXPECT_EQ(filesOf(dbFolder), folderBefore);
    EXPECT_EQ(studiesOf(db), studiesBefore);
    EXPECT_EQ(patientsOf(db), patientsBefore);
}

// The ends of an import once the samples are in, by the dialogs' answers.
TEST_F(ImportFlowTest, OutcomesByTheDialogsAnswers)
{
    const std::string samples = countingSamples(250 * 4, 3);
    writeRecordingFile(file("rec.ecg"), kMinimalHeader, samples);
    const std::string modified(samples.size() / 2, '\x11');

    struct Case {
        const char* name;
        ModalResult acquisition;
        std::deque<bool> answers;
        std::deque<ModalResult> pre;
        std::deque<ModalResult> process;
        TImportFlow::Outcome outcome;
        std::vector<std::string> shown;
        std::vector<std::string> calls;
        bool modifiedEcg;
    };
    const std::vector<Case> cases = {
        {"acquisition incomplete", mrCancel, {}, {}, {}, TImportFlow::NotAcquired, {kNotAcquired}, {}, false},
        {"no processing", mrOk, {false}, {}, {}, TImportFlow::Acquired, {kProcessQuestion}, {}, false},
        {"pre-processing cancelled", mrOk, {true}, {mrCancel}, {}, TImportFlow::Acquired,
         {kProcessQuestion, kPreProcessCancelled}, {"preProcess"}, false},
        {"pre-processing skipped", mrOk, {true}, {mrContinue}, {mrOk}, TImportFlow::Processed, {kProcessQuestion},
         {"preProcess", "process"}, false},
        {"pre-processing written", mrOk, {true}, {mrOk}, {mrOk}, TImportFlow::Processed, {kProcessQuestion},
         {"preProcess", "process"}, true},
        {"processing incomplete, stop", mrOk, {true, false}, {mrContinue}, {mrCancel}, TImportFlow::Acquired,
         {kProcessQuestion, kIncompleteQuestion}, {"preProcess", "process"}, false},
        {"processing incomplete, go on", mrOk, {true, true}, {mrContinue}, {mrCancel}, TImportFlow::Processed,
         {kProcessQuestion, kIncompleteQuestion}, {"preProcess", "process"}, false},
        {"processing failed", mrOk, {true}, {mrContinue}, {IProcessingDialogs::kProcessFailed}, TImportFlow::Acquired,
         {kProcessQuestion, kPreProcessCancelled}, {"preProcess", "process"}, false},
    };
    processing.onPreProcess = [&](THolterStudy*, TSignal* output) {
        output->appendInterleaved(modified.data(), static_cast<int>(modified.size()));
    };
    // A run stopped part way has found beats to go on with.
    processing.onProcess = [&](THolterStudy* study) {
        if (!processing.processResults.empty() && processing.processResults.front() == mrCancel)
            addBeatsInClasses(*study, 5, 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folderBefore = filesOf(dbFolder);
        const size_t studiesBefore = studiesOf(db).size();
        const size_t patientsBefore = patientsOf(db).size();
        acquire.result = c.acquisition;
        prompts.answers = c.answers;
        prompts.shown.clear();
        processing.preResults = c.pre;
        processing.processResults = c.process;
        processing.calls.clear();

        EXPECT_EQ(flow.importRecordingFile(file("rec.ecg").string()), c.outcome);
        EXPECT_EQ(prompts.shown, c.shown);
        EXPECT_EQ(processing.calls, c.calls);
        const auto studies = studiesOf(db);
        if (c.outcome == TImportFlow::NotAcquired) {
            // Nothing of the import stays: neither its study nor its patient.
            EXPECT_EQ(patientsOf(db).size(), patientsBefore);
            EXPECT_EQ(studies.size(), studiesBefore);
            EXPECT_EQ(filesOf(dbFolder).size(), folderBefore.size());
            continue;
        }
        EXPECT_EQ(patientsOf(db).size(), patientsBefore + 1);
        ASSERT_EQ(studies.size(), studiesBefore + 1);
        const StudyData& s = studies.back();
        EXPECT_EQ(s.status, c.outcome == TImportFlow::Processed ? PROCESSED_STUDY : ACQUIRED_STUDY);
        EXPECT_FALSE(db.isStudyOpen(s.id));
        // The six files of the new study, and no scratch file left behind; a
        // run the user did not go on with leaves no beats or class file.
        const bool discarded = c.process.size() == 1 && c.process.front() == mrCancel && c.outcome == TImportFlow::Acquired;
        EXPECT_EQ(filesOf(dbFolder).size(), folderBefore.size() + (discarded ? 4 : 6));
        EXPECT_EQ(samplesOf(ecgOf(s.id)), c.modifiedEcg ? modified : samples);
        if (!c.calls.empty() && c.calls.back() == "process") {
            EXPECT_EQ(processing.processedStatus, ACQUIRED_STUDY);
            EXPECT_EQ(processing.processedSamples, static_cast<int>((c.modifiedEcg ? modified : samples).size() / 3));
        }
    }
}

} // namespace
