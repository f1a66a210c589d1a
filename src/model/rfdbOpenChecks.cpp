// What the opening of a stored study checks in its files before the study is
// handed out: the recording's format from the recording itself, damaged
// files kept aside, the classes made to follow the beats, the removed pauses
// and the recording's length. Nothing a file holds is lost: a file the
// opening rewrites is kept aside first, and the user is told.
#include "model/beat.h"
#include "model/beatClassRepair.h"
#include "model/beatClassification.h"
#include "model/ecgHeader.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyReview.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/numtext.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Channels, sampling rate and resolution, as one of the study's files gives them.
struct RecordingFormat {
    int channels = 0;
    int samplingRate = 0;
    int resolution = 0;

    bool usable() const
    {
        return channels >= 1 && channels <= TSignal::maxChannels
               && samplingRate >= TRawFileHolterDatabase::kMinSamplingRate
               && samplingRate <= TRawFileHolterDatabase::kMaxSamplingRate && resolution >= 1 && resolution <= 30;
    }
    bool operator==(const RecordingFormat&) const = default;
};

std::optional<RecordingFormat> parseFormat(const std::string& channels, const std::string& rate,
                                           const std::string& resolution)
{
    try {
        RecordingFormat f{holter::numtext::parseInt(channels), holter::numtext::parseInt(rate),
                          holter::numtext::parseInt(resolution)};
        if (f.usable())
            return f;
    } catch (const holter::ConversionError&) {
    }
    return std::nullopt;
}

std::optional<RecordingFormat> formatOfHeader(const fs::path& ecgFile) noexcept
{
    try {
        pugi::xml_document doc;
        if (!holter::ecgheader::parse(holter::ecgheader::readText(ecgFile), doc))
            return std::nullopt;
        const holter::ecgheader::StudyFields f = holter::ecgheader::readStudyFields(doc.document_element());
        return parseFormat(f.channels, f.samplingRate, f.resolution);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<RecordingFormat> formatOfRecord(const StudyData& record)
{
    return parseFormat(record.ECGChannels, record.ECGSamplingRate, record.ECGResolution);
}

// The end of the recording as the study knows it: its samples, or its last
// beat when the ECG file was cut under it.
double recordingEnd(THolterStudy& study)
{
    double end = study.signal->getDuration();
    TBeat last;
    if (study.beats && study.beats->getLastBeat(last))
        end = std::max(end, last.time);
    return end;
}

} // namespace

bool TRawFileHolterDatabase::takeRecordingFormat(StudyData& record)
{
    // The recording says how its samples lie; its study file, written with
    // it, says so too. One damaged field of the index must not read the
    // samples and beats with another layout.
    std::optional<RecordingFormat> format = formatOfHeader(studyFilePath(record.id, ".ecg"));
    if (!format) {
        StudyData own;
        try {
            if (readStudyFile(studyFilePath(record.id, ".study"), own))
                format = formatOfRecord(own);
        } catch (...) {
        }
    }
    if (!format || formatOfRecord(record) == format)
        return false;
    qWarning("Study %d: the index gave the recording format %s/%s/%s, its files %d/%d/%d", record.id,
             record.ECGChannels.c_str(), record.ECGSamplingRate.c_str(), record.ECGResolution.c_str(),
             format->channels, format->samplingRate, format->resolution);
    record.ECGChannels = holter::numtext::formatInt(format->channels);
    record.ECGSamplingRate = holter::numtext::formatInt(format->samplingRate);
    record.ECGResolution = holter::numtext::formatInt(format->resolution);
    return true;
}

void TRawFileHolterDatabase::correctIndexFormat(const StudyData& record, std::vector<StudyFileNotice>& notices)
{
    const auto listed = std::find_if(studies.begin(), studies.end(),
                                     [&](const StudyData& s) { return s.id == record.id; });
    if (listed == studies.end())
        return;
    listed->ECGChannels = record.ECGChannels;
    listed->ECGSamplingRate = record.ECGSamplingRate;
    listed->ECGResolution = record.ECGResolution;
    StudyFileNotice notice{(folder / "STUDIES").string(), {}, StudyFileNotice::IndexCorrected};
    notice.studyId = record.id;
    try {
        notice.copy = keepAside(folder / "STUDIES", true);
        saveStudyTable();
    } catch (...) {
        // The record in memory is right: the next save of the index stores
        // it (and keeps the old index aside first).
        notice.copy.clear();
        studiesDamaged = true;
    }
    // Told first: the other files were read with the format it gives.
    notices.insert(notices.begin(), std::move(notice));
}

std::string TRawFileHolterDatabase::keepAside(const fs::path& path, bool replacedWhole)
{
    // A file that is only ever replaced whole keeps its bytes under a second
    // name at no cost: the rewrite gives the old name a new file.
    const fs::path aside = asideName(path);
    std::error_code ec;
    if (replacedWhole && (fs::create_hard_link(path, aside, ec), !ec)) {
        holter::fsutil::syncFolderOf(path);
        return aside.string();
    }
    copyAside(path);
    return aside.string();
}

void TRawFileHolterDatabase::keepDamagedAside(THolterStudy& study)
{
    auto path = [&](const char* extension) { return studyFilePath(study.id, extension); };
    auto* classes = dynamic_cast<TRawFileBeatClassification*>(study.classification);
    auto* beats = dynamic_cast<TRawFileBeatList*>(study.beats);
    const bool classesDamaged = classes && classes->isDamaged();
    // A beats file of the wrong size may have been read with the wrong
    // layout: it is told and left as it is, whatever the classes say.
    const bool beatsDamaged = beats && beats->isDamaged();

    if (auto* events = dynamic_cast<TRawFileHolterEventList*>(study.events); events && events->isDamaged())
        study.damagedFiles.push_back({path(".events").string(), keepAside(path(".events"), true)});
    if (beatsDamaged)
        study.damagedFiles.push_back(
            {path(".beats").string(), {}, StudyFileNotice::BeatsSizeDamaged, study.beats->getCount()});

    // The class each beat stores is the truth; class listings and sums that
    // disagree (a crash or a power cut between the two files, a damaged or
    // foreign file) are made to follow the beats, and classes the class
    // file lacks come back from the beats that name them: no repair takes a
    // beat out of its class.
    TBeatClassRepair::Options options;
    options.writeBeats = !beatsDamaged;
    if (classes)
        options.recount = classes->incompleteClasses();
    TBeatClassRepair repair(*study.beats, *study.classification, options);
    const bool rewriteClasses = classesDamaged || repair.isNeeded();
    if (!rewriteClasses)
        return;
    // Every file the repair writes is kept aside first. The beats file is
    // written in place, so only a copy keeps it.
    StudyFileNotice beatsNotice{path(".beats").string(), {}, StudyFileNotice::BeatsRewritten, repair.strayBeats()};
    if (repair.strayBeats() > 0)
        beatsNotice.copy = keepAside(path(".beats"), false);
    StudyFileNotice classNotice{path(".class").string(), keepAside(path(".class"), true),
                                StudyFileNotice::ClassesRebuilt, repair.beatsRecounted(), repair.classesRebuilt()};
    qWarning("Study %d: %d beats stored a class that does not exist, %d classes were rebuilt, the beats of %d "
             "classes and the sums of %d were taken again from the beats file",
             study.id, repair.strayBeats(), repair.classesRebuilt(), repair.classesRecounted(),
             repair.classesResummed());
    repair.apply();
    if (repair.strayBeats() > 0)
        study.damagedFiles.push_back(std::move(beatsNotice));
    study.damagedFiles.push_back(std::move(classNotice));
    try {
        study.classification->save();
    } catch (...) {
        // Saved again at the next edit and at the close.
    }
}

void TRawFileHolterDatabase::checkRecordingLength(THolterStudy& study)
{
    const double end = study.signal->getDuration();
    const int count = study.beats->getCount();
    int first = count;
    for (int low = 0, high = count; low < high;) {
        const int middle = low + (high - low) / 2;
        TBeat beat;
        if (study.beats->getBeat(middle, beat) && beat.time > end) {
            first = middle;
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (first < count)
        study.damagedFiles.push_back(
            {studyFilePath(study.id, ".ecg").string(), {}, StudyFileNotice::RecordingCut, count - first});
}

void TRawFileHolterDatabase::checkRemovedPauses(THolterStudy& study)
{
    const holter::RemovedPauses removed = holter::readRemovedPauses(*study.reportData, recordingEnd(study));
    if (!removed.damaged)
        return;
    const fs::path path = studyFilePath(study.id, ".report");
    StudyFileNotice notice{path.string(), keepAside(path, true), StudyFileNotice::RemovedPausesDamaged};
    holter::setRemovedPauses(*study.reportData, removed.ends);
    study.reportData->save();
    study.damagedFiles.push_back(std::move(notice));
}

void TRawFileHolterDatabase::removeCopiesAside(int studyId) noexcept
{
    // The copies the openings kept of the study's damaged files go with it.
    // A recording kept aside under its number ("NNNNNNNN.ecg.bad") stays: it
    // may be an earlier study's, and the number is not given out again
    // while it is there.
    std::vector<std::string> prefixes;
    for (const char* extension : {".study", ".beats", ".class", ".events", ".report"})
        prefixes.push_back(studyFilePath(studyId, extension).filename().string() + ".bad");
    std::error_code ec;
    std::vector<fs::path> copies;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& prefix : prefixes)
            if (name == prefix || (name.starts_with(prefix + ".") && name.size() > prefix.size() + 1
                                   && name.find_first_not_of("0123456789", prefix.size() + 1) == std::string::npos))
                copies.push_back(it->path());
    }
    for (const fs::path& copy : copies) {
        std::error_code removeEc;
        fs::remove(copy, removeEc);
    }
}
