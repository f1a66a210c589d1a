// What the opening of a stored study checks in its files before the study is
// handed out: the recording's format where two of its files agree, damaged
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
#include "model/studyArchive.h"
#include "model/studyReview.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/numtext.h"
#include "platform/stdioFile.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

using FormatField = StudyFileNotice::FormatField;
constexpr FormatField::Name kFormatFields[] = {FormatField::Channels, FormatField::SamplingRate,
                                               FormatField::Resolution};

// What one of a study's files gives for its recording's channels, sampling
// rate and resolution; nothing when the file could not be read.
struct FormatWitness {
    bool readable = false;
    std::array<std::string, 3> texts;
};

FormatWitness witnessOf(const std::string& channels, const std::string& rate, const std::string& resolution)
{
    return {true, {channels, rate, resolution}};
}

FormatWitness headerWitness(const fs::path& ecgFile) noexcept
{
    try {
        pugi::xml_document doc;
        if (!holter::ecgheader::parse(holter::ecgheader::readText(ecgFile), doc))
            return {};
        const holter::ecgheader::FormatTexts t = holter::ecgheader::readFormatTexts(doc.document_element());
        return witnessOf(t.channels, t.samplingRate, t.resolution);
    } catch (...) {
        return {};
    }
}

// A field's value where its text is one the workstation could have written.
std::optional<int> formatValue(FormatField::Name field, const std::string& text)
{
    try {
        const int v = holter::numtext::parseInt(text);
        const bool fits = field == FormatField::Channels       ? v >= 1 && v <= TSignal::maxChannels
                          : field == FormatField::SamplingRate ? v >= TRawFileHolterDatabase::kMinSamplingRate
                                                                     && v <= TRawFileHolterDatabase::kMaxSamplingRate
                                                               : v >= 1 && v <= 30;
        if (fits)
            return v;
    } catch (const holter::ConversionError&) {
    }
    return std::nullopt;
}

std::optional<int> formatValue(const FormatWitness& w, FormatField::Name field)
{
    return w.readable ? formatValue(field, w.texts[field]) : std::nullopt;
}

// A number no processed study is ever written with (a rate other than the
// processing's, more channels than a stored study has): its file is damaged
// there, and it witnesses nothing.
bool neverWrittenWhenProcessed(const FormatWitness& w, FormatField::Name field)
{
    if (!w.readable || field == FormatField::Resolution)
        return false;
    try {
        const int v = holter::numtext::parseInt(w.texts[field]);
        return field == FormatField::Channels ? !holter::studyarchive::isStoredChannelCount(v)
                                              : !holter::studyarchive::isStoredSamplingRate(v);
    } catch (const holter::ConversionError&) {
        return false;
    }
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

// The first bytes of a file, up to the ECG header's size, as they are.
std::string headerArea(const fs::path& ecgFile)
{
    holter::StdioFile f;
    if (!f.open(ecgFile.string(), "rb"))
        throw holter::FileError("error opening file", ecgFile.string(), errno);
    std::string bytes(holter::ecgheader::kHeaderSize, '\0');
    bytes.resize(f.read(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

std::vector<StudyFileNotice> TRawFileHolterDatabase::takeRecordingFormat(StudyData& record)
{
    // The recording's header, its study file and its index record each say
    // how its samples lie. One damaged field of any of them must not read
    // the samples and beats with another layout: a field is taken where two
    // of them agree, and a study whose witnesses disagree all three ways is
    // not opened at all.
    const fs::path studyFile = studyFilePath(record.id, ".study");
    std::error_code ec;
    const bool studyFileMissing = !fs::exists(fs::symlink_status(studyFile, ec));
    FormatWitness fromStudyFile;
    try {
        StudyData own;
        if (!studyFileMissing && readStudyFile(studyFile, own))
            fromStudyFile = witnessOf(own.ECGChannels, own.ECGSamplingRate, own.ECGResolution);
    } catch (...) {
    }
    const FormatWitness fromHeader = headerWitness(studyFilePath(record.id, ".ecg"));
    const FormatWitness fromIndex = witnessOf(record.ECGChannels, record.ECGSamplingRate, record.ECGResolution);
    const FormatWitness* witnesses[] = {&fromHeader, &fromStudyFile, &fromIndex};

    // A processed study: a value it is never written with is no witness
    // against one it is, so two files damaged alike cannot outvote the file
    // that gives a written value; that one decides alone where both others
    // give such values.
    const bool processed = record.status == PROCESSED_STUDY;
    std::array<int, 3> taken{};
    std::array<bool, 3> takenAlone{};
    std::vector<FormatDisagreement> disagreements;
    for (const FormatField::Name field : kFormatFields) {
        const bool anyWritten = processed && std::any_of(std::begin(witnesses), std::end(witnesses), [&](auto* w) {
            return formatValue(*w, field) && !neverWrittenWhenProcessed(*w, field);
        });
        auto witnessed = [&](int w) -> std::optional<int> {
            if (anyWritten && neverWrittenWhenProcessed(*witnesses[w], field))
                return std::nullopt;
            return formatValue(*witnesses[w], field);
        };
        std::optional<int> agreed;
        for (int a = 0; a < 3 && !agreed; ++a)
            for (int b = a + 1; b < 3 && !agreed; ++b)
                if (const auto v = witnessed(a); v && v == witnessed(b))
                    agreed = v;
        for (int w = 0; w < 3 && !agreed && anyWritten; ++w) {
            const int o1 = (w + 1) % 3;
            const int o2 = (w + 2) % 3;
            if (witnessed(w) && neverWrittenWhenProcessed(*witnesses[o1], field)
                && neverWrittenWhenProcessed(*witnesses[o2], field)) {
                agreed = witnessed(w);
                takenAlone[field] = true;
            }
        }
        if (agreed) {
            taken[field] = *agreed;
            continue;
        }
        auto text = [field](const FormatWitness& w) { return w.readable ? w.texts[field] : std::string(); };
        disagreements.push_back({field, text(fromHeader), text(fromStudyFile), text(fromIndex)});
    }
    if (!disagreements.empty())
        throw holter::ModelError(formatDisagreementText(record.id, disagreements));

    // Each witness that gave another value, or none, is put right once the
    // opening has succeeded; the index is told first, as before.
    auto wrongFields = [&](const FormatWitness& w) {
        std::vector<FormatField> wrong;
        for (const FormatField::Name field : kFormatFields)
            if (formatValue(w, field) != taken[field])
                wrong.push_back({field, w.readable ? w.texts[field] : std::string(), taken[field]});
        return wrong;
    };
    std::vector<StudyFileNotice> notices;
    auto note = [&](const FormatWitness& w, const fs::path& file, StudyFileNotice::What what) {
        std::vector<FormatField> wrong = wrongFields(w);
        if (wrong.empty())
            return;
        StudyFileNotice notice{file.string(), {}, what};
        notice.studyId = record.id;
        notice.alone = std::any_of(wrong.begin(), wrong.end(), [&](const FormatField& f) { return takenAlone[f.name]; });
        if (w.readable)
            notice.format = std::move(wrong);
        notices.push_back(std::move(notice));
    };
    note(fromIndex, folder / "STUDIES", StudyFileNotice::IndexCorrected);
    note(fromStudyFile, studyFile, StudyFileNotice::StudyFileCorrected);
    if (!notices.empty() && notices.back().what == StudyFileNotice::StudyFileCorrected)
        notices.back().missing = studyFileMissing;
    note(fromHeader, studyFilePath(record.id, ".ecg"), StudyFileNotice::EcgHeaderCorrected);
    for (StudyFileNotice& n : notices)
        qWarning("Study %d: \"%s\" gave another recording format than the other two of its files", record.id,
                 n.file.c_str());

    record.ECGChannels = holter::numtext::formatInt(taken[FormatField::Channels]);
    record.ECGSamplingRate = holter::numtext::formatInt(taken[FormatField::SamplingRate]);
    record.ECGResolution = holter::numtext::formatInt(taken[FormatField::Resolution]);
    return notices;
}

void TRawFileHolterDatabase::correctRecordingFormat(const StudyData& record, THolterStudy& study,
                                                    std::vector<StudyFileNotice> notices)
{
    auto setFormat = [&](StudyData& data) {
        data.ECGChannels = record.ECGChannels;
        data.ECGSamplingRate = record.ECGSamplingRate;
        data.ECGResolution = record.ECGResolution;
    };
    const auto listed = std::find_if(studies.begin(), studies.end(),
                                     [&](const StudyData& s) { return s.id == record.id; });
    for (StudyFileNotice& notice : notices) {
        const fs::path file = notice.file;
        try {
            switch (notice.what) {
            case StudyFileNotice::IndexCorrected:
                if (listed == studies.end())
                    break;
                setFormat(*listed);
                notice.copy = keepAside(file, true);
                saveStudyTable();
                break;
            case StudyFileNotice::StudyFileCorrected: {
                // Its own texts where it still reads, the index's where not.
                StudyData own;
                bool read = false;
                try {
                    read = !notice.missing && readStudyFile(file, own);
                } catch (...) {
                }
                if (!read && listed != studies.end())
                    own = *listed;
                else if (!read)
                    own = record;
                setFormat(own);
                if (!notice.missing)
                    notice.copy = keepAside(file, true);
                writeStudyFile(file, own);
                break;
            }
            case StudyFileNotice::EcgHeaderCorrected: {
                // Only the three fields change where the header still reads;
                // one that does not is built again from the study.
                const std::string before = headerArea(file);
                std::string header;
                try {
                    header = holter::ecgheader::withFormat(holter::ecgheader::readText(file),
                                                           study.signal->channelCount, study.signal->samplingRate,
                                                           study.signal->resolutionBits);
                } catch (const holter::HolterError&) {
                    // Building names every key in both maps; the study keeps
                    // what its files gave it.
                    const auto properties = study.properties;
                    const auto device = study.deviceProperties;
                    header = buildEcgHeader(&study);
                    study.properties = properties;
                    study.deviceProperties = device;
                }
                const fs::path copy = asideName(studyFilePath(study.id, ".header"));
                holter::fsutil::atomicReplace(copy, before);
                notice.copy = copy.string();
                writeEcgHeader(*study.signal, header);
                study.signal->sync();
                break;
            }
            default:
                break;
            }
        } catch (const std::exception& e) {
            // The format of the other two was used all the same; the next
            // opening tries again.
            qWarning("Study %d: \"%s\" could not be corrected: %s", study.id, file.c_str(), e.what());
            notice.copy.clear();
            notice.corrected = false;
            // The index in memory is right: its next save stores it (and
            // keeps the old index aside first).
            if (notice.what == StudyFileNotice::IndexCorrected)
                studiesDamaged = true;
        }
    }
    // Told first: the other files were read with the format they give.
    study.damagedFiles.insert(study.damagedFiles.begin(), std::make_move_iterator(notices.begin()),
                              std::make_move_iterator(notices.end()));
}

void TRawFileHolterDatabase::tellFormatInDoubt(THolterStudy& study, std::vector<StudyFileNotice> notices)
{
    for (StudyFileNotice& notice : notices) {
        qWarning("Study %d: \"%s\" was left as it was: the beats and classes do not fit the other two files' format",
                 study.id, notice.file.c_str());
        notice.corrected = false;
        notice.formatInDoubt = true;
    }
    study.damagedFiles.insert(study.damagedFiles.begin(), std::make_move_iterator(notices.begin()),
                              std::make_move_iterator(notices.end()));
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

bool TRawFileHolterDatabase::keepDamagedAside(THolterStudy& study, bool classesMissing, bool formatOutvoted)
{
    auto path = [&](const char* extension) { return studyFilePath(study.id, extension); };
    auto* classes = dynamic_cast<TRawFileBeatClassification*>(study.classification);
    auto* beats = dynamic_cast<TRawFileBeatList*>(study.beats);
    const bool classesDamaged = classes && classes->isDamaged();
    // A beats file of the wrong size may have been read with the wrong
    // layout: it is told and left as it is, whatever the classes say.
    const bool beatsDamaged = beats && beats->isDamaged();

    // The class each beat stores is the truth; class listings and sums that
    // disagree (a crash or a power cut between the two files, a damaged or
    // foreign file) are made to follow the beats, and classes the class
    // file lacks come back from the beats that name them: no repair takes a
    // beat out of its class.
    TBeatClassRepair::Options options;
    options.writeBeats = !beatsDamaged && !formatOutvoted;
    if (classes)
        options.recount = classes->incompleteClasses();
    TBeatClassRepair repair(*study.beats, *study.classification, options);
    const bool rewriteClasses = classesMissing || classesDamaged || repair.isNeeded();
    if (formatOutvoted && (beatsDamaged || rewriteClasses)) {
        // Beats or classes that do not fit the format two witnesses agree on
        // may as well say the odd witness is the true one: neither is
        // trusted, so nothing is written (the repair holds in memory only)
        // and every edit is refused.
        repair.apply();
        if (classes)
            classes->discard();
        if (beatsDamaged)
            study.damagedFiles.push_back(
                {path(".beats").string(), {}, StudyFileNotice::BeatsSizeDamaged, study.beats->getCount()});
        return true;
    }

    if (auto* events = dynamic_cast<TRawFileHolterEventList*>(study.events); events && events->isDamaged())
        study.damagedFiles.push_back({path(".events").string(), keepAside(path(".events"), true)});
    if (beatsDamaged)
        study.damagedFiles.push_back(
            {path(".beats").string(), {}, StudyFileNotice::BeatsSizeDamaged, study.beats->getCount()});
    if (!rewriteClasses)
        return false;
    // Every file the repair writes is kept aside first. The beats file is
    // written in place, so only a copy keeps it.
    StudyFileNotice beatsNotice{path(".beats").string(), {}, StudyFileNotice::BeatsRewritten, repair.strayBeats()};
    if (repair.strayBeats() > 0)
        beatsNotice.copy = keepAside(path(".beats"), false);
    // A missing class file leaves nothing to keep: its classes come back
    // from the beats that name them, without the labels it held.
    StudyFileNotice classNotice =
        classesMissing ? StudyFileNotice{path(".class").string(), {}, StudyFileNotice::ClassFileMissing,
                                         repair.beatsUnlabelled(), repair.classesRebuilt()}
                       : StudyFileNotice{path(".class").string(), keepAside(path(".class"), true),
                                         StudyFileNotice::ClassesRebuilt, repair.beatsRecounted(),
                                         repair.classesRebuilt()};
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
    return false;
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
    // The copies the openings kept of the study's damaged files (and of a
    // damaged journal and a corrected ECG header) go with it.
    // A recording kept aside under its number ("NNNNNNNN.ecg.bad") stays: it
    // may be an earlier study's, and the number is not given out again
    // while it is there.
    std::vector<std::string> prefixes;
    for (const char* extension : {".study", ".beats", ".class", ".events", ".report", ".journal", ".record.journal", ".header"})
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
