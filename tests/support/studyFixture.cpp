#include "support/studyFixture.h"

#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "processing/processingRun.h"
#include "support/syntheticEcg.h"

#include "fixtureKey.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace fixture {

namespace {

// The cache's name comes from what the studies are made of (the processing,
// model and platform libraries, this fixture): a changed detector or rhythm
// names another folder, and the studies are processed anew.
constexpr const char* kVersion = HOLTER_FIXTURE_KEY;

// Normal sinus rhythm whose rate moves through rest, tachycardia and
// bradycardia, a ventricular ectopic now and then (a pair once an hour) and
// one pause of 2.6 s.
std::vector<synth::Beat> rhythm(double seconds)
{
    std::vector<synth::Beat> beats;
    double t = 0.6;
    int n = 0;
    while (t < seconds - 1.0) {
        const double minute = t / 60.0;
        double rr = 0.8;
        if (std::fmod(minute, 60.0) >= 20.0 && std::fmod(minute, 60.0) < 26.0)
            rr = 0.46; // 130 bpm
        else if (std::fmod(minute, 60.0) >= 40.0 && std::fmod(minute, 60.0) < 46.0)
            rr = 1.15; // 52 bpm
        beats.push_back({t, synth::Shape::Normal});
        ++n;
        if (n % 97 == 0) {
            // A premature ventricular beat and its compensatory pause.
            beats.push_back({t + 0.6 * rr, synth::Shape::Wide});
            if (n % (97 * 40) == 0) {
                beats.push_back({t + 1.2 * rr, synth::Shape::Wide});
                t += 2.0 * rr;
            } else {
                t += 1.8 * rr;
            }
            continue;
        }
        if (n == 3000)
            t += 2.6; // pause
        else
            t += rr;
    }
    return beats;
}

std::string frames(double seconds, int leads)
{
    synth::Options o;
    o.rate = 250;
    o.leads = leads;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    return synth::interleave(synth::render(rhythm(seconds), o));
}

THolterStudy* newStudy(TRawFileHolterDatabase& db, const char* name, const char* surname, const char* date,
                       double seconds)
{
    PatientData patient;
    patient.name = name;
    patient.surname = surname;
    db.addPatient(patient);
    StudyData d;
    d.patientId = patient.id;
    d.studyDateTime = date;
    d.recordingDateTime = date;
    d.ECGSamplingRate = "250";
    d.ECGChannels = "3";
    d.ECGResolution = "8";
    d.ECGChannelNames = "1=CM5;2=CM1;3=D3;";
    d.ECGGainMin = "-5.00";
    d.ECGGainMax = "5.00";
    THolterStudy* study = db.createStudy(d);
    const std::string f = frames(seconds, 3);
    study->signal->appendInterleaved(f.data(), static_cast<int>(f.size()));
    study->status = ACQUIRED_STUDY;
    db.saveStudy(study);
    return study;
}

struct NoObserver : IProcessingRunObserver {
    void stageStarted(Stage) override {}
    void progress(Stage, int) override {}
    void failed(const std::string& message) override { throw std::runtime_error(message); }
};

void build(const fs::path& dir, double processedHours, bool withAcquired)
{
    // The classes are labelled with the file tokens; a caller's labels stay.
    // An unset label throws; a binary that has not set them yet gets these.
    bool hadLabels = true;
    try {
        hadLabels = TBeatClassification::getBasicTypeLabel(0) != nullptr;
    } catch (const std::exception&) {
        hadLabels = false;
    }
    if (!hadLabels) {
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
    }
    {
        TRawFileHolterDatabase db(dir / "HOLTER.DB", dir / "settings.ini");
        THolterStudy* processed =
            newStudy(db, kProcessedName, kProcessedSurname, kProcessedDate, processedHours * 3600.0);
        TProcessingRun run(processed);
        NoObserver observer;
        if (!run.run(&observer))
            throw std::runtime_error("fixture: the processing run did not complete");
        TProcessingRun::markProcessed(db, *processed);
        db.closeStudy(processed);
        if (withAcquired) {
            THolterStudy* acquired = newStudy(db, "Juan", "Pérez", kAcquiredDate, 180.0);
            db.closeStudy(acquired);
        }
    }
    if (!hadLabels)
        TBeatClassification::clearBasicTypeLabels();
}

// The caches of earlier builds are never read again; only finished ones go,
// a folder another test program is still building stays.
void forgetOtherKeys(const fs::path& cache)
{
    std::error_code ec;
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(cache.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path() != cache && name.rfind("studies-", 0) == 0 && name.find(".tmp") == std::string::npos)
            old.push_back(entry.path());
    }
    for (const fs::path& folder : old)
        fs::remove_all(folder, ec);
}

fs::path cachedFixture()
{
    const fs::path cache = fs::path(HOLTER_FIXTURE_DIR) / kVersion;
    if (fs::exists(cache / "ready"))
        return cache;
    // Test programs run side by side: each builds its own, the first rename wins.
    const fs::path mine = fs::path(HOLTER_FIXTURE_DIR) / (std::string(kVersion) + ".tmp" + std::to_string(getpid()));
    fs::remove_all(mine);
    fs::create_directories(mine);
    try {
        build(mine, 2.0, true);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(mine, ignored);
        throw;
    }
    std::ofstream(mine / "ready") << "ok\n";
    std::error_code ec;
    fs::rename(mine, cache, ec);
    if (ec)
        fs::remove_all(mine, ec);
    if (!fs::exists(cache / "ready"))
        throw std::runtime_error("fixture: cannot build " + cache.string());
    forgetOtherKeys(cache);
    return cache;
}

} // namespace

StudyDatabase copyStudyDatabase(const fs::path& dir)
{
    const fs::path from = cachedFixture();
    fs::create_directories(dir);
    fs::copy(from / "HOLTER.DB", dir / "HOLTER.DB", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (fs::exists(from / "settings.ini"))
        fs::copy_file(from / "settings.ini", dir / "settings.ini", fs::copy_options::overwrite_existing);
    return {dir / "HOLTER.DB", dir / "settings.ini"};
}

StudyDatabase processedDay(const fs::path& dir, double hours)
{
    fs::create_directories(dir);
    build(dir, hours, false);
    return {dir / "HOLTER.DB", dir / "settings.ini"};
}

std::string processedFrames(double seconds)
{
    return frames(seconds, 3);
}

} // namespace fixture
