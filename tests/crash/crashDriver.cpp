// The kill-and-reopen loop's two halves (tests/crash/killLoop.sh).
//   holter-crash work FOLDER [ROUNDS]
//                              imports, processes, corrects, archives and
//                              loads studies in FOLDER until it is killed
//                              (or ROUNDS rounds are done); each stage is
//                              named on stderr ("stage: <name>") as it begins
//   holter-crash edits FOLDER [ROUNDS]
//                              corrects the newest processed study in FOLDER
//                              (imported and processed first when there is
//                              none), round after round, at random beats
//   holter-crash check FOLDER  opens the database as a start would and every
//                              study in it; exit 0 when every study opens,
//                              each beat is listed by exactly the class it
//                              stores and each class's sums are its beats'
// Neither is a test CTest runs: a loop of kills takes minutes.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/processingDialogs.h"
#include "processing/processingRun.h"
#include "recorders/importFixtures.h"
#include "recorders/importFlow.h"
#include "support/classConsistency.h"
#include "support/syntheticEcg.h"
#include "support/typeLabels.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unbuffered, so the last line before a kill names the stage it hit.
void stage(const char* name)
{
    std::fprintf(stderr, "stage: %s\n", name);
}

// The processing dialog without a window: the real run, its result as the
// dialog gives it.
struct RunProcessing : IProcessingDialogs {
    ModalResult preProcess(THolterStudy* study, TSignal* output) override
    {
        stage("pre-processing");
        // Every other study is written into the scratch copy first.
        if (study->id % 2 == 0)
            return mrContinue;
        std::vector<signed char> frames(static_cast<size_t>(study->signal->channelCount) * 4096);
        for (int start = 0; start < study->signal->getSampleCount(); start += 4096) {
            const int n = std::min(4096, study->signal->getSampleCount() - start);
            for (int c = 0; c < study->signal->channelCount; ++c) {
                std::vector<double> values(static_cast<size_t>(n));
                study->signal->getSamples(c, start, n, values.data());
                for (int i = 0; i < n; ++i)
                    frames[static_cast<size_t>(i) * study->signal->channelCount + c] =
                        static_cast<signed char>(std::clamp(values[static_cast<size_t>(i)] * 32.0, -127.0, 127.0));
            }
            output->appendInterleaved(frames.data(), n * study->signal->channelCount);
        }
        return mrOk;
    }
    ModalResult process(THolterStudy* study) override
    {
        stage("processing");
        TProcessingRun run(study);
        const ModalResult result = run.run(nullptr) ? mrOk : kProcessFailed;
        stage("storing the processed study");
        return result;
    }
};

struct QuietPrompts : IImportPrompts {
    void showMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool confirm(const std::string&) override { return true; }
};

std::unique_ptr<TRawFileHolterDatabase> openDatabase(const fs::path& folder)
{
    return std::make_unique<TRawFileHolterDatabase>(folder, folder.parent_path() / "crash.ini");
}

// A technician's corrections: a few beats to a new ventricular class, a few
// deleted, one restored.
void correct(TRawFileHolterDatabase& db, int studyId)
{
    THolterStudy* study = db.openStudy(studyId);
    if (!study)
        return;
    const int count = study->beats->getCount();
    std::vector<int> moved;
    for (int i = 5; i < count && moved.size() < 20; i += 7)
        moved.push_back(i);
    if (!moved.empty())
        study->reclassifyBeats(moved.data(), static_cast<int>(moved.size()), "V");
    for (int i = 3; i < count && i < 200; i += 11)
        study->deleteBeat(i);
    if (count > 3)
        study->undeleteBeat(3);
    db.closeStudy(study);
}

fs::path makeRecording(const fs::path& folder)
{
    const fs::path recording = folder.parent_path() / "crash-recording.ecg";
    if (!fs::exists(recording)) {
        stage("making the recording");
        synth::Options o;
        o.rate = 250;
        o.leads = 3;
        o.seconds = 180.0;
        o.noiseSteps = 1.0;
        std::vector<synth::Beat> beats = synth::regular(0.5, 0.8, o.seconds - 1.0);
        for (size_t i = 7; i < beats.size(); i += 9)
            beats[i].shape = synth::Shape::Wide;
        const std::string tmp = recording.string() + ".part";
        writeRecordingFile(tmp, kMinimalHeader, synth::interleave(synth::render(beats, o)));
        fs::rename(tmp, recording);
    }
    return recording;
}

int newestStudy(TRawFileHolterDatabase& db, int status)
{
    int newest = 0;
    StudyData record;
    for (bool found = db.firstStudy(record); found; found = db.nextStudy(record))
        if (record.status == status || status < 0)
            newest = std::max(newest, record.id);
    return newest;
}

int work(const fs::path& folder, long rounds)
{
    const fs::path recording = makeRecording(folder);
    stage("start-up");
    auto db = openDatabase(folder);
    ScriptedAcquire acquire;
    RunProcessing processing;
    QuietPrompts prompts;
    TImportFlow flow(*db, acquire, processing, prompts);
    const fs::path archive = folder.parent_path() / "crash-archive.zip";
    for (long round = 0; rounds <= 0 || round < rounds; ++round) {
        stage("import");
        if (flow.importRecordingFile(recording.string()) == TImportFlow::Processed) {
            const int newest = newestStudy(*db, -1);
            stage("corrections");
            correct(*db, newest);
            stage("archive save");
            db->saveStudyArchive(newest, archive.string());
            stage("archive load");
            db->loadStudyArchive(archive.string());
        }
        stage("deletes");
        // The folder stays small: the oldest studies go.
        std::vector<int> ids;
        StudyData record;
        for (bool found = db->firstStudy(record); found; found = db->nextStudy(record))
            ids.push_back(record.id);
        while (ids.size() > 6) {
            db->deleteStudy(ids.front());
            ids.erase(ids.begin());
        }
    }
    stage("done");
    return 0;
}

// Every kind of correction, each its own edit, at beats drawn at random:
// the kills fall in the edit path.
int edits(const fs::path& folder, long rounds)
{
    const fs::path recording = makeRecording(folder);
    stage("start-up");
    auto db = openDatabase(folder);
    if (newestStudy(*db, PROCESSED_STUDY) == 0) {
        stage("import");
        ScriptedAcquire acquire;
        RunProcessing processing;
        QuietPrompts prompts;
        TImportFlow flow(*db, acquire, processing, prompts);
        if (flow.importRecordingFile(recording.string()) != TImportFlow::Processed)
            return 3;
    }
    std::mt19937 random(std::random_device{}());
    const char* const kinds[] = {"reclassify beats", "delete beats", "undelete beats",
                                 "reclassify and delete a beat", "reclassify a class"};
    for (long round = 0; rounds <= 0 || round < rounds; ++round) {
        stage(kinds[round % 5]);
        THolterStudy* study = db->openStudy(newestStudy(*db, PROCESSED_STUDY));
        const int count = study->beats->getCount();
        auto beat = [&] { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        std::vector<int> some;
        for (int i = 0; i < 6; ++i)
            some.push_back(beat());
        switch (round % 5) {
        case 0:
            study->reclassifyBeats(some.data(), static_cast<int>(some.size()), round % 2 ? "V" : "N");
            break;
        case 1:
            study->deleteBeats(some.data(), static_cast<int>(some.size()));
            break;
        case 2:
            for (int i = 0; i < count; i += 1 + beat() % 40)
                study->undeleteBeat(i);
            break;
        case 3:
            study->reclassifyBeat(beat(), "S");
            study->deleteBeat(beat());
            break;
        default:
            if (TBeatClass* cls = study->classification->getFirstClass())
                study->reclassifyClass(cls->id, round % 2 ? "V" : "N");
            break;
        }
        db->closeStudy(study);
    }
    stage("done");
    return 0;
}

// The openings' repairs, counted from their log lines.
int repairs = 0;

void countRepairs(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains("rebuilt from the beats file"))
        ++repairs;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

int check(const fs::path& folder)
{
    qInstallMessageHandler(countRepairs);
    auto db = openDatabase(folder);
    std::vector<StudyData> studies;
    StudyData record;
    for (bool found = db->firstStudy(record); found; found = db->nextStudy(record))
        studies.push_back(record);
    int processed = 0, failures = 0;
    for (const StudyData& s : studies) {
        try {
            THolterStudy* study = db->openStudy(s.id);
            if (!study) {
                std::printf("study %d: no record\n", s.id);
                ++failures;
                continue;
            }
            if (s.status == NEW_STUDY) {
                std::printf("study %d: still new\n", s.id);
                ++failures;
            }
            if (s.status == PROCESSED_STUDY) {
                const std::vector<std::string> faults = classInconsistencies(*study);
                for (size_t i = 0; i < std::min<size_t>(faults.size(), 5); ++i)
                    std::printf("%s\n", faults[i].c_str());
                failures += !faults.empty();
            }
            processed += s.status == PROCESSED_STUDY;
            db->closeStudy(study);
        } catch (const std::exception& e) {
            std::printf("study %d: %s\n", s.id, e.what());
            ++failures;
        }
    }
    std::printf("studies %zu processed %d repaired %d moved at start-up %zu failures %d\n", studies.size(),
                processed, repairs, db->movedAtStartUp().size(), failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: holter-crash work|edits FOLDER [ROUNDS] | check FOLDER\n");
        return 2;
    }
    ScopedTypeLabels labels;
    const std::string mode = argv[1];
    const fs::path folder = argv[2];
    try {
        if (mode == "work")
            return work(folder, argc == 4 ? std::atol(argv[3]) : 0);
        if (mode == "edits")
            return edits(folder, argc == 4 ? std::atol(argv[3]) : 0);
        if (mode == "check")
            return check(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", mode.c_str(), e.what());
        return 3;
    }
    return 2;
}
