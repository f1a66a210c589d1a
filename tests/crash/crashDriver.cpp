// The kill-and-reopen loop's two halves (tests/crash/killLoop.sh).
//   holter-crash work FOLDER [ROUNDS]
//                              imports, processes, corrects, archives and
//                              loads studies in FOLDER until it is killed
//                              (or ROUNDS rounds are done); each stage is
//                              named on stderr ("stage: <name>") as it begins
//   holter-crash prepare FOLDER
//                              imports and processes a study in FOLDER
//                              (unless it holds a processed one)
//   holter-crash edits FOLDER [ROUNDS [KIND]]
//                              corrects the newest processed study in FOLDER,
//                              round after round, at random beats, or saves
//                              its record (its state, conclusion or study
//                              data), or reprocesses it in its window with
//                              the close's question answered at random: one
//                              edit of the kind (numbered as `kinds` lists
//                              them; all in turn without it) per opening,
//                              the files it writes before and after it
//                              written first beside FOLDER
//                              ("edit-expectation"; a reprocessing has none)
//   holter-crash powercuts FOLDER [CUTS]
//                              cuts the power CUTS times (30 without) in the
//                              reprocessing of a processed study in its
//                              window, its close's question answered Yes,
//                              No and Cancel by turns, at storage calls
//                              spread over the whole road: the program is
//                              killed there and each change not yet synced
//                              (a write, a rename, a removal) is lost or kept
//                              at random; each cut on a copy of the same
//                              study (FOLDER/pristine), then checked as
//                              `check` does
//   holter-crash kinds         lists the kinds of edit
//   holter-crash check FOLDER  opens the database as a start would and every
//                              study in it; exit 0 when every study opens,
//                              each beat is listed by exactly the class it
//                              stores, each class's sums are its beats', and
//                              the last edit's files (beats and classes, or
//                              study file, ECG header and index record) are
//                              all as before it or all as after it, and a
//                              study opened unprocessed whose beats or class
//                              file held a processing kept it as a copy and
//                              told it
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

#include "app/ui/studyWorkflow.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "support/scriptedMessages.h"
#include "support/studyWindowServices.h"
#include "support/syscallKill.h"
#include "views/ui/ChildWin.h"
#include "views/ui/frConclusion.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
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

// The corrections of the edits workload: each kind one edit of one open
// study, at beats drawn at random.
const char* const kEditKinds[] = {"reclassify beats",  "delete beats",      "undelete a beat",
                                  "subclass a beat",   "reclassify a class", "delete a class's beats",
                                  "measure ST",        "store the state",   "store the conclusion",
                                  "store the study data", "reprocess at a close question",
                                  "reprocess kept open at the close question"};
constexpr int kEditKindCount = static_cast<int>(std::size(kEditKinds));
// From here on the edits are saves of the study's record (reprocessing's
// state, the conclusion, the study data), found whole or absent in its study
// file, ECG header and index record rather than in its beats and classes.
constexpr int kFirstRecordKind = 7;
// The whole reprocessing through the study window: the study may be found
// processed as before, acquired with its processing kept aside, or processed
// anew; the check of every opening holds it. Kept open at the close's
// question, it must be found processed.
constexpr int kReprocessKind = 10;
constexpr int kKeptOpenKind = 11;

struct Edit {
    int kind = 0;
    std::vector<int> beats;
    int classId = 0;
    std::string label;
    int stLevel = 0;
    int status = 0;
    std::string text;
};

// The beats of a class, as "Eliminar grupo" deletes them.
std::vector<int> beatsOfClass(THolterStudy& study, int classId)
{
    std::vector<int> out;
    TBeat beat;
    for (int i = 0; study.beats->getBeat(i, beat); ++i)
        if (beat.classId == classId)
            out.push_back(i);
    return out;
}

Edit drawEdit(THolterStudy& study, int kind, std::mt19937& random)
{
    Edit e;
    e.kind = kind;
    const int count = study.beats->getCount();
    auto beat = [&] { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    std::vector<int> classes;
    for (TBeatClass* cls = study.classification->getFirstClass(); cls; cls = study.classification->getNextClass())
        classes.push_back(cls->id);
    auto someClass = [&] { return classes.empty() ? 0 : classes[random() % classes.size()]; };
    switch (kind) {
    case 0:
        for (int i = 0; i < 6; ++i)
            e.beats.push_back(beat());
        e.label = random() % 2 ? "V" : "N";
        break;
    case 2: {
        // A deleted beat back; with none to restore, some are deleted first.
        const std::vector<int> deleted = beatsOfClass(study, -1);
        if (!deleted.empty()) {
            e.beats.push_back(deleted[random() % deleted.size()]);
            break;
        }
        e.kind = 1;
        [[fallthrough]];
    }
    case 1:
        for (int i = 0; i < 6; ++i)
            e.beats.push_back(beat());
        break;
    case 3:
        e.beats.push_back(beat());
        e.label = "S/aberrante";
        break;
    case 4:
        e.classId = someClass();
        e.label = random() % 2 ? "V" : "N";
        break;
    case 5:
        e.beats = beatsOfClass(study, someClass());
        break;
    case 6:
        e.stLevel = static_cast<int>(random() % 200) - 100;
        break;
    case 7:
        // Acquired and processed by turns, as a reprocessing and a study
        // kept open at its close store it.
        e.status = study.status == PROCESSED_STUDY ? ACQUIRED_STUDY : PROCESSED_STUDY;
        break;
    default:
        e.text = std::to_string(random() % 100000) + std::string(random() % 3000, 'x');
        break;
    }
    return e;
}

void applyEdit(TRawFileHolterDatabase& db, THolterStudy& study, const Edit& e)
{
    const int n = static_cast<int>(e.beats.size());
    switch (e.kind) {
    case 7:
        study.status = e.status;
        db.saveStudy(&study);
        break;
    case 8:
        study.properties["conclusion"] = e.text;
        db.saveStudy(&study);
        break;
    case 9:
        study.properties["referringDoctorName"] = "Dr. " + e.text.substr(0, 20);
        study.properties["comments"] = e.text.substr(0, 90);
        db.saveStudy(&study);
        break;
    case 0:
        study.reclassifyBeats(e.beats.data(), n, e.label.c_str());
        break;
    case 1:
    case 5:
        study.deleteBeats(e.beats.data(), n);
        break;
    case 2:
        study.undeleteBeat(e.beats.front());
        break;
    case 3:
        study.classification->addSubtypeLabel(3, "aberrante");
        study.reclassifyBeat(e.beats.front(), e.label.c_str());
        break;
    case 4:
        study.reclassifyClass(e.classId, e.label.c_str());
        break;
    case 6: {
        // As the manual ST measurement stores its levels: every valid beat
        // changed, then the list written.
        TBeat beat;
        for (int i = 0; study.beats->getBeat(i, beat); ++i) {
            if (!beat.valid)
                continue;
            beat.setChannelValue(0, TChannelMeasure::StLevel, e.stLevel + i % 7);
            study.beats->updateBeat(beat);
        }
        study.beats->flush();
        break;
    }
    default:
        break;
    }
}

std::string fileBytes(const fs::path& path);

// The files an edit of that kind writes, as the database holds them: the
// beats and class files, or the study file, the ECG header and the index
// record (as a study file would hold it).
std::vector<std::string> editedParts(TRawFileHolterDatabase& db, int studyId, int kind)
{
    if (kind < kFirstRecordKind)
        return {fileBytes(db.studyFilePath(studyId, ".beats")), fileBytes(db.studyFilePath(studyId, ".class"))};
    std::string indexed;
    StudyData record;
    for (bool found = db.firstStudy(record); found; found = db.nextStudy(record))
        if (record.id == studyId) {
            const fs::path scratch = db.getFolder().parent_path() / ("index-record-" + std::to_string(getpid()));
            db.writeStudyFile(scratch, record);
            indexed = fileBytes(scratch);
            fs::remove(scratch);
        }
    return {fileBytes(db.studyFilePath(studyId, ".study")),
            fileBytes(db.studyFilePath(studyId, ".ecg")).substr(0, 4096), indexed};
}

// What the last edit may leave: its study's beats and class files as they
// were before it and as they are after it. Kept beside the database.
struct Expectation {
    int studyId = 0;
    std::string kind;
    std::string beforeBeats, beforeClasses, afterBeats, afterClasses;
    // A save of the record: its study file, header and index record.
    std::vector<std::string> beforeRecord, afterRecord;
};

bool isRecordKind(const std::string& kind)
{
    return std::find(std::begin(kEditKinds) + kFirstRecordKind, std::begin(kEditKinds) + kReprocessKind, kind)
           != std::begin(kEditKinds) + kReprocessKind;
}

fs::path expectationPath(const fs::path& folder)
{
    return folder.parent_path() / "edit-expectation";
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeExpectation(const fs::path& folder, const Expectation& e)
{
    const fs::path path = expectationPath(folder);
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << e.studyId << '\n' << e.kind << '\n';
        for (const std::string* part : {&e.beforeBeats, &e.beforeClasses, &e.afterBeats, &e.afterClasses})
            out << part->size() << '\n' << *part;
        out << e.beforeRecord.size() << '\n';
        for (const std::vector<std::string>* parts : {&e.beforeRecord, &e.afterRecord})
            for (const std::string& part : *parts)
                out << part.size() << '\n' << part;
        if (!out)
            throw std::runtime_error("expectation not written");
    }
    fs::rename(tmp, path);
}

bool readExpectation(const fs::path& folder, Expectation& e)
{
    std::ifstream in(expectationPath(folder), std::ios::binary);
    if (!in || !(in >> e.studyId) || in.get() != '\n' || !std::getline(in, e.kind))
        return false;
    auto readPart = [&](std::string& part) {
        size_t size = 0;
        if (!(in >> size) || in.get() != '\n')
            return false;
        part.resize(size);
        return static_cast<bool>(in.read(part.data(), static_cast<std::streamsize>(size)));
    };
    for (std::string* part : {&e.beforeBeats, &e.beforeClasses, &e.afterBeats, &e.afterClasses})
        if (!readPart(*part))
            return false;
    size_t count = 0;
    if (!(in >> count) || in.get() != '\n' || count > 8)
        return false;
    for (std::vector<std::string>* parts : {&e.beforeRecord, &e.afterRecord}) {
        parts->resize(count);
        for (std::string& part : *parts)
            if (!readPart(part))
                return false;
    }
    return true;
}

// The edit made first on a copy of the database, by a child process (no
// call of it reaches the parent's trace, and a kill of the parent takes it
// along): the study's files before and after it become the expectation.
void expectEdit(const fs::path& folder, int studyId, const Edit& edit)
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Not the parent's files: its lock on the folder must go with it.
        close_range(3, ~0U, 0);
        int code = 0;
        const fs::path copy = folder.parent_path() / ("dry-" + std::to_string(getpid())) / "HOLTER.DB";
        try {
            fs::remove_all(copy.parent_path());
            fs::create_directories(copy.parent_path());
            fs::copy(folder, copy, fs::copy_options::recursive);
            fs::remove(copy / "unindexed");
            auto file = [&](const char* ext) {
                char name[32];
                std::snprintf(name, sizeof name, "%08d%s", studyId, ext);
                return copy / name;
            };
            Expectation e;
            e.studyId = studyId;
            e.kind = kEditKinds[edit.kind];
            e.beforeBeats = fileBytes(file(".beats"));
            e.beforeClasses = fileBytes(file(".class"));
            {
                auto db = openDatabase(copy);
                const bool record = edit.kind >= kFirstRecordKind;
                if (record)
                    e.beforeRecord = editedParts(*db, studyId, edit.kind);
                THolterStudy* study = db->openStudy(studyId);
                applyEdit(*db, *study, edit);
                if (record)
                    e.afterRecord = editedParts(*db, studyId, edit.kind);
                db->closeStudy(study);
            }
            e.afterBeats = fileBytes(file(".beats"));
            e.afterClasses = fileBytes(file(".class"));
            writeExpectation(folder, e);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "expectation: %s\n", error.what());
            code = 1;
        }
        std::error_code ec;
        fs::remove_all(copy.parent_path(), ec);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the expected edit could not be made");
}

int prepare(const fs::path& folder)
{
    fs::create_directories(folder.parent_path());
    const fs::path recording = makeRecording(folder);
    stage("start-up");
    auto db = openDatabase(folder);
    if (newestStudy(*db, PROCESSED_STUDY) != 0)
        return 0;
    stage("import");
    ScriptedAcquire acquire;
    RunProcessing processing;
    QuietPrompts prompts;
    TImportFlow flow(*db, acquire, processing, prompts);
    return flow.importRecordingFile(recording.string()) == TImportFlow::Processed ? 0 : 3;
}

using Answer = holter::IUserMessages::Answer;

// "Reprocesar" on the study's window, as the technician does it: a beat
// deleted and the conclusion typed but not saved, then the close's question
// answered: saved (Yes), thrown away (No), or the study kept open (Cancel,
// nothing stored); a study kept open is closed after.
void reprocessAtTheCloseQuestion(TRawFileHolterDatabase& db, int studyId, Answer answer, unsigned beat)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    testsupport::StudyWindowServices services(db, db.getFolder().parent_path() / "crash-user.ini");
    holter::TStudyWorkflow workflow(
        db, [&services] { return services.context; }, *area, &main,
        holter::WorkflowDialogs{[studyId](int& id) {
                                    id = studyId;
                                    return mrOk;
                                },
                                std::make_unique<RunProcessing>()},
        [](THolterStudy*) {});
    ScriptedMessages messages;
    // An acquired study (a run cut short) is processed again first.
    messages.answers = {Answer::Yes};
    workflow.FileOpenExecute();
    TMDIChild* window = holter::TStudyWorkflow::studyWindowOf(area->currentSubWindow());
    if (!window || !window->study)
        throw std::runtime_error("the study did not open in its window");
    if (const int count = window->study->beats->getCount(); count > 0)
        window->study->deleteBeat(static_cast<int>(beat % static_cast<unsigned>(count)));
    auto* conclusion = dynamic_cast<TFrameConclusion*>(window->frame(holter::View::Conclusion));
    if (!conclusion)
        throw std::runtime_error("no conclusion view");
    conclusion->richEditText->insertPlainText(QString::number(beat));
    messages.answers = {Answer::Yes, answer};
    stage("reprocess at a close question");
    workflow.StudyReprocessExecute();
    for (const std::string& text : messages.texts)
        std::fprintf(stderr, "message: %s\n", text.c_str());
    stage("closing");
    messages.answers = {Answer::No, Answer::No};
    area->closeAllSubWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Edits of one kind (all kinds in turn when kind < 0) on the newest
// processed study, each in a study opened for it, each announced by its
// expectation first: the kills fall in the edit path.
int edits(const fs::path& folder, long rounds, int kind)
{
    stage("start-up");
    auto db = openDatabase(folder);
    const int studyId = newestStudy(*db, PROCESSED_STUDY);
    if (studyId == 0)
        return 3;
    std::mt19937 random(std::random_device{}());
    for (long round = 0; rounds <= 0 || round < rounds; ++round) {
        const int k = kind >= 0 ? kind : static_cast<int>(round % kEditKindCount);
        if (k >= kReprocessKind) {
            const Answer answer = k == kKeptOpenKind ? Answer::Cancel : random() % 2 ? Answer::Yes : Answer::No;
            Expectation e;
            e.studyId = studyId;
            e.kind = kEditKinds[k];
            writeExpectation(folder, e);
            reprocessAtTheCloseQuestion(*db, studyId, answer, static_cast<unsigned>(random()));
            continue;
        }
        THolterStudy* study = db->openStudy(studyId);
        const Edit edit = drawEdit(*study, k, random);
        expectEdit(folder, studyId, edit);
        stage(kEditKinds[edit.kind]);
        applyEdit(*db, *study, edit);
        stage("closing");
        db->closeStudy(study);
    }
    stage("done");
    return 0;
}

// What a power cut may take back: each change to the disk the traced
// program made since the sync that would have kept it, with the files as
// they were before it.
class PowerCut {
public:
    // At each storage call of the traced program, before it runs.
    void before(pid_t child, const __ptrace_syscall_info& info, const syscallkill::Call& call)
    {
        using Call = syscallkill::Call;
        std::error_code ec;
        switch (call.kind) {
        case Call::Write:
            if (!call.path.empty() && fs::is_regular_file(call.path, ec) && !pendingData(call.path))
                pending.push_back({false, {{call.path, contentOf(call.path)}}});
            break;
        case Call::Sync: {
            // A file's sync keeps its data, a folder's its names.
            const bool folder = fs::is_directory(call.path, ec);
            std::erase_if(pending, [&](const Change& c) {
                return c.name == folder
                       && (folder ? c.files.front().first.parent_path() == call.path : c.files.front().first == call.path);
            });
            break;
        }
        case Call::Rename: {
            const auto& a = info.entry.args;
            uint64_t oldName = a[1];
#ifdef SYS_rename
            if (info.entry.nr == SYS_rename)
                oldName = a[0];
#endif
            const std::string from = syscallkill::detail::childText(child, oldName);
            pending.push_back({true, {{call.path, contentOf(call.path)}, {from, contentOf(from)}}});
            break;
        }
        case Call::Unlink:
            if (fs::is_regular_file(call.path, ec))
                pending.push_back({true, {{call.path, contentOf(call.path)}}});
            break;
        default:
            break;
        }
    }

    // The cut: each change still pending lost or kept at random, the latest
    // first. How many were lost.
    int apply(std::mt19937& random)
    {
        int lost = 0;
        for (auto change = pending.rbegin(); change != pending.rend(); ++change) {
            if (random() % 2)
                continue;
            ++lost;
            for (const auto& [path, bytes] : change->files) {
                std::error_code ec;
                if (!bytes) {
                    fs::remove(path, ec);
                    continue;
                }
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            }
        }
        pending.clear();
        return lost;
    }

private:
    struct Change {
        bool name;  // of the folder (a rename, a removal), else of a file's data
        std::vector<std::pair<fs::path, std::optional<std::string>>> files;
    };

    static std::optional<std::string> contentOf(const fs::path& path)
    {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return std::nullopt;
        return fileBytes(path);
    }
    bool pendingData(const fs::path& path) const
    {
        return std::any_of(pending.begin(), pending.end(),
                           [&](const Change& c) { return !c.name && c.files.front().first == path; });
    }

    std::vector<Change> pending;
};

// The reprocessing of the newest processed study, run in a traced child
// with its own QApplication; cut at storage call `cutAt` (0: never). The
// storage calls the child made, up to the cut.
int reprocessCutAt(const fs::path& folder, Answer answer, int cutAt, std::mt19937& random, int& lost)
{
    const auto work = [&] {
        int argc = 1;
        char name[] = "holter-crash";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        ScopedTypeLabels labels;
        auto db = openDatabase(folder);
        reprocessAtTheCloseQuestion(*db, newestStudy(*db, PROCESSED_STUDY), answer, 7);
    };
    const pid_t child = syscallkill::detail::startTraced(work);
    if (child < 0)
        throw std::runtime_error("the reprocessing could not be traced");
    PowerCut cut;
    int calls = 0, status = 0;
    __ptrace_syscall_info info{};
    while (syscallkill::detail::nextCallStop(child, status, info)) {
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        const syscallkill::Call call = syscallkill::detail::describe(child, info);
        if (call.kind == syscallkill::Call::Other)
            continue;
        if (++calls == cutAt) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            lost = cut.apply(random);
            return calls;
        }
        cut.before(child, info, call);
    }
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the reprocessing failed before its cut");
    return calls;
}

// This program's check of the folder, in a process of its own; its exit
// status and its last line.
std::pair<int, std::string> checkApart(const fs::path& folder)
{
    const fs::path out = folder.parent_path() / "check.txt";
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(4);
        execl("/proc/self/exe", "holter-crash", "check", folder.c_str(), static_cast<char*>(nullptr));
        _exit(5);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {-1, "check did not run"};
    std::string text = fileBytes(out);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return {WEXITSTATUS(status), text};
}

int powerCuts(const fs::path& work, long cuts)
{
    const fs::path pristine = work / "pristine" / "HOLTER.DB";
    const fs::path folder = work / "HOLTER.DB";
    if (!fs::exists(pristine)) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            int argc = 1;
            char name[] = "holter-crash";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            ScopedTypeLabels labels;
            _exit(prepare(pristine));
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("no study to reprocess");
    }
    auto fresh = [&] {
        fs::remove_all(folder);
        fs::copy(pristine, folder, fs::copy_options::recursive);
        fs::remove(folder / "LOCK");
    };
    std::mt19937 random(std::random_device{}());
    const Answer answers[] = {Answer::Yes, Answer::No, Answer::Cancel};
    int calls[3] = {};
    for (int a = 0; a < 3; ++a) {
        fresh();
        int lost = 0;
        calls[a] = reprocessCutAt(folder, answers[a], 0, random, lost);
        std::printf("answer %d: %d storage calls\n", a, calls[a]);
    }
    int failed = 0, lostTotal = 0;
    for (long c = 0; c < cuts; ++c) {
        const int a = static_cast<int>(c % 3);
        // Spread over the road, each answer from its first call to its last.
        const long turn = c / 3, turns = std::max(1L, (cuts + 2 - a) / 3);
        const int at = 1 + static_cast<int>((calls[a] - 1) * turn / std::max(1L, turns - 1));
        fresh();
        Expectation e;
        {
            auto db = openDatabase(folder);
            e.studyId = newestStudy(*db, PROCESSED_STUDY);
        }
        e.kind = kEditKinds[answers[a] == Answer::Cancel ? kKeptOpenKind : kReprocessKind];
        writeExpectation(folder, e);
        int lost = 0;
        reprocessCutAt(folder, answers[a], at, random, lost);
        lostTotal += lost;
        const auto [code, line] = checkApart(folder);
        failed += code != 0;
        std::printf("cut %ld (answer %d, call %d of %d, %d changes lost): %s, %s\n", c + 1, a, at, calls[a], lost,
                    code == 0 ? "ok" : "FAILED", line.c_str());
    }
    std::printf("power cuts %ld failed %d changes lost %d\n", cuts, failed, lostTotal);
    return failed == 0 ? 0 : 1;
}

// The openings' repairs, counted from their log lines; the last edit found
// whole, and of those, found as before it.
int repairs = 0;
int wholeEdits = 0;
int absentEdits = 0;

void countRepairs(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains("rebuilt from the beats file"))
        ++repairs;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The last edit, as the opening leaves it, is whole or absent: the study's
// beats and class files as before it or as after it, both. Empty when so
// (or when the study is not the edit's).
std::string wholeOrAbsent(TRawFileHolterDatabase& db, THolterStudy& study)
{
    Expectation e;
    if (!readExpectation(db.getFolder(), e) || e.studyId != study.id || e.kind == kEditKinds[kReprocessKind])
        return {};
    if (e.kind == kEditKinds[kKeptOpenKind])
        return study.status == PROCESSED_STUDY ? std::string()
                                               : "study " + std::to_string(study.id) + ": kept open at the close's "
                                                 "question, it was found unprocessed";
    if (isRecordKind(e.kind)) {
        const auto kind = std::find(std::begin(kEditKinds), std::end(kEditKinds), e.kind) - std::begin(kEditKinds);
        const std::vector<std::string> now = editedParts(db, study.id, static_cast<int>(kind));
        if (now == e.beforeRecord || now == e.afterRecord) {
            ++wholeEdits;
            absentEdits += now == e.beforeRecord && e.beforeRecord != e.afterRecord;
            return {};
        }
        const char* names[] = {"study file", "ECG header", "index record"};
        std::string parts;
        for (size_t i = 0; i < now.size() && i < e.beforeRecord.size() && i < e.afterRecord.size(); ++i)
            parts += std::string(i ? ", " : "") + names[i] + " "
                     + (now[i] == e.beforeRecord[i] ? "as before" : now[i] == e.afterRecord[i] ? "as after" : "neither");
        return "study " + std::to_string(study.id) + ": \"" + e.kind + "\" neither whole nor absent: " + parts;
    }
    const std::string beats = fileBytes(db.studyFilePath(study.id, ".beats"));
    const std::string classes = fileBytes(db.studyFilePath(study.id, ".class"));
    if ((beats == e.beforeBeats && classes == e.beforeClasses) || (beats == e.afterBeats && classes == e.afterClasses)) {
        ++wholeEdits;
        absentEdits += beats == e.beforeBeats && classes == e.beforeClasses && e.beforeBeats != e.afterBeats;
        return {};
    }
    // Which beats are neither as before nor as after.
    const size_t size = static_cast<size_t>(TRawFileBeatList::fixedSize
                                            + TRawFileBeatList::channelBlockSize * study.signal->channelCount);
    int asBefore = 0, asAfter = 0, neither = 0, changed = 0;
    for (size_t at = 0; at + size <= beats.size(); at += size) {
        const std::string_view now(beats.data() + at, size);
        const bool before = at + size <= e.beforeBeats.size() && now == std::string_view(e.beforeBeats).substr(at, size);
        const bool after = at + size <= e.afterBeats.size() && now == std::string_view(e.afterBeats).substr(at, size);
        const bool edited = at + size > e.beforeBeats.size() || at + size > e.afterBeats.size()
                            || e.beforeBeats.compare(at, size, e.afterBeats, at, size) != 0;
        if (!edited)
            continue;
        ++changed;
        asBefore += before;
        asAfter += after && !before;
        neither += !before && !after;
    }
    return "study " + std::to_string(study.id) + ": \"" + e.kind + "\" neither whole nor absent: of " +
           std::to_string(changed) + " beats it changes " + std::to_string(asBefore) + " as before, " +
           std::to_string(asAfter) + " as after, " + std::to_string(neither) + " neither; class file " +
           (classes == e.beforeClasses ? "as before" : classes == e.afterClasses ? "as after" : "neither");
}

// A study opened unprocessed: every beats or class file of it that held a
// processing is kept aside as it was ("<name>.bad", "<name>.bad.N") and the
// opening told something. Empty when so.
std::string processingKept(TRawFileHolterDatabase& db, THolterStudy& study,
                           const std::vector<std::pair<fs::path, std::string>>& before)
{
    if (study.status == PROCESSED_STUDY)
        return {};
    const int64_t noClasses =
        TRawFileBeatClassification::emptyFileSize(study.signal->channelCount, study.signal->samplingRate);
    for (const auto& [file, bytes] : before) {
        const bool classes = file.extension() == ".class";
        if (bytes.empty() || (classes && static_cast<int64_t>(bytes.size()) == noClasses))
            continue;
        bool kept = false;
        const std::string prefix = file.filename().string() + ".bad";
        for (const auto& entry : fs::directory_iterator(db.getFolder()))
            kept = kept || (entry.path().filename().string().starts_with(prefix) && fileBytes(entry.path()) == bytes);
        if (!kept || study.damagedFiles.empty())
            return "study " + std::to_string(study.id) + ": opened unprocessed, its \"" + file.filename().string()
                   + "\" " + (kept ? "kept aside untold" : "made anew with no copy");
    }
    return {};
}

int check(const fs::path& folder)
{
    qInstallMessageHandler(countRepairs);
    auto db = openDatabase(folder);
    std::vector<StudyData> studies;
    StudyData record;
    for (bool found = db->firstStudy(record); found; found = db->nextStudy(record))
        studies.push_back(record);
    int processed = 0, failures = 0, undone = 0, kept = 0;
    for (const StudyData& s : studies) {
        try {
            std::vector<std::pair<fs::path, std::string>> before;
            for (const char* extension : {".beats", ".class"})
                before.emplace_back(db->studyFilePath(s.id, extension),
                                    fileBytes(db->studyFilePath(s.id, extension)));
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
            {
                std::vector<std::string> faults;
                if (s.status == PROCESSED_STUDY)
                    faults = classInconsistencies(*study);
                if (const std::string fault = wholeOrAbsent(*db, *study); !fault.empty())
                    faults.push_back(fault);
                if (const std::string fault = processingKept(*db, *study, before); !fault.empty())
                    faults.push_back(fault);
                for (size_t i = 0; i < std::min<size_t>(faults.size(), 5); ++i)
                    std::printf("%s\n", faults[i].c_str());
                failures += !faults.empty();
            }
            // A kill never damages the journal: an edit is undone or kept whole.
            if (study->interruptedEdit == THolterStudy::InterruptedEdit::PartlyUndone) {
                std::printf("study %d: an interrupted edit was undone only in part\n", s.id);
                ++failures;
            }
            processed += s.status == PROCESSED_STUDY;
            undone += study->interruptedEdit == THolterStudy::InterruptedEdit::Undone;
            kept += study->interruptedEdit == THolterStudy::InterruptedEdit::Kept;
            db->closeStudy(study);
        } catch (const std::exception& e) {
            std::printf("study %d: %s\n", s.id, e.what());
            ++failures;
        }
    }
    std::printf("studies %zu processed %d repaired %d moved at start-up %zu interrupted edits undone %d kept %d "
                "last edit %s failures %d\n",
                studies.size(), processed, repairs, db->movedAtStartUp().size(), undone, kept,
                wholeEdits == 0 ? "-" : absentEdits ? "absent" : "whole", failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The reprocessing goes through the study window.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Its cuts fork before any application exists: each child makes its own.
    if (argc >= 3 && argc <= 4 && std::string(argv[1]) == "powercuts") {
        try {
            return powerCuts(fs::absolute(argv[2]), argc == 4 ? std::atol(argv[3]) : 30);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "powercuts: %s\n", e.what());
            return 3;
        }
    }
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "kinds") {
        for (const char* kind : kEditKinds)
            std::printf("%s\n", kind);
        return 0;
    }
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: holter-crash work FOLDER [ROUNDS] | prepare FOLDER | edits FOLDER [ROUNDS [KIND]]"
                             " | check FOLDER\n");
        return 2;
    }
    ScopedTypeLabels labels;
    const std::string mode = argv[1];
    const fs::path folder = argv[2];
    const long rounds = argc >= 4 ? std::atol(argv[3]) : 0;
    try {
        if (mode == "work")
            return work(folder, rounds);
        if (mode == "prepare")
            return prepare(folder);
        if (mode == "edits") {
            const int kind = argc == 5 ? std::atoi(argv[4]) : -1;
            if (kind >= kEditKindCount)
                return 2;
            return edits(folder, rounds, kind);
        }
        if (mode == "check")
            return check(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", mode.c_str(), e.what());
        return 3;
    }
    return 2;
}
