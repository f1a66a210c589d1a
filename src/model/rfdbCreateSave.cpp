// Creating a study with all its files.
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyArchive.h"

#include "platform/check.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"

#include <algorithm>

namespace fs = std::filesystem;
using holter::text::fitToWidth;

namespace {

// Links one property key to a StudyData member through a pointer-to-member, together with the
// width it is cut to. fillProperties uses one table to copy from record to study, and recordOf
// uses the same table to copy back, so the two directions cannot drift apart.
struct StudyKey {
    const char* key;
    std::string StudyData::*member;
    size_t width;
};

// The properties kept in the study record, in property order.
constexpr StudyKey kStudyKeys[] = {
    {"institutionName", &StudyData::institutionName, 50},
    {"doctorName", &StudyData::doctorName, 50},
    {"referringDoctorName", &StudyData::referringDoctorName, 50},
    {"treatment", &StudyData::treatment, 100},
    {"indication", &StudyData::indication, 100},
    {"comments", &StudyData::comments, 100},
    {"conclusion", &StudyData::conclusion, kWholeField},
    {"patient/age", &StudyData::patientAge, 10},
    {"patient/weight", &StudyData::patientWeight, 10},
    {"patient/height", &StudyData::patientHeight, 10},
};

constexpr size_t kDateTimeWidth = 16;
constexpr size_t kChannelNamesWidth = 100;

// "i=name;" for every channel; pairs that would not fit the field whole are
// left out, so a cut never gives a channel a wrong name.
std::string channelNamesOf(const TSignal& signal)
{
    // Width 100 allows at most 99 characters of pairs. For example, with 95 characters already
    // kept, an 8-character pair (103 > 99) is dropped. The loop still goes on, so a shorter pair
    // for a later channel can still fit.
    std::string names;
    for (int i = 0; i < signal.channelCount && i < TSignal::maxChannels; ++i) {
        // A missing channel still gets a pair, with an empty name, so its index stays listed.
        const std::string pair = channelNamePair(i, signal.channels[i] ? signal.channels[i]->getName() : "");
        if (holter::text::characterCount(names + pair) <= kChannelNamesWidth - 1)
            names += pair;
    }
    return names;
}

} // namespace

PatientData TRawFileHolterDatabase::patientOf(const StudyData& data)
{
    // A failed lookup always yields a default-constructed PatientData.
    PatientData patient;
    if (!findPatient(data.patientId, patient))
        patient = PatientData{};
    return patient;
}

void TRawFileHolterDatabase::fillProperties(THolterStudy& study, const StudyData& data, const PatientData& patient)
{
    for (const StudyKey& k : kStudyKeys)
        study.properties[k.key] = fitToWidth(data.*k.member, k.width);
    // Copies of the patient index entry.
    copyPatientProperties(study.properties, patient);
}

// Parts are deleted in the reverse order of createStudy, so the signal that the others were built
// on goes last. Each pointer is nulled, so a second call deletes nothing twice.
void TRawFileHolterDatabase::deleteParts(THolterStudy& study) noexcept
{
    delete study.reportData;
    study.reportData = nullptr;
    delete study.events;
    study.events = nullptr;
    delete study.classification;
    study.classification = nullptr;
    delete study.beats;
    study.beats = nullptr;
    delete study.signal;
    study.signal = nullptr;
}

void TRawFileHolterDatabase::discardParts(THolterStudy& study) noexcept
{
    // Only the raw-file classification and event list are told to discard before deletion; parts
    // of other types are simply deleted.
    if (auto* classes = dynamic_cast<TRawFileBeatClassification*>(study.classification))
        classes->discard();
    if (auto* events = dynamic_cast<TRawFileHolterEventList*>(study.events))
        events->discard();
    deleteParts(study);
}

StudyData TRawFileHolterDatabase::recordOf(THolterStudy& study)
{
    // The study must have a signal; it is dereferenced unchecked.
    const TSignal& signal = *study.signal;
    StudyData record;
    record.id = study.id;
    record.patientId = study.patientId;
    record.status = study.status;
    // Widths match those used in createStudy and readEcgHeader, so text that already fits comes
    // back unchanged.
    record.studyDateTime = fitToWidth(study.studyDateTime, kDateTimeWidth);
    record.recordingDateTime = fitToWidth(study.recordingDateTime, kDateTimeWidth);
    record.ECGSampleFormat = "signed char";
    record.ECGSamplingRate = holter::numtext::formatInt(signal.samplingRate);
    record.ECGChannels = holter::numtext::formatInt(signal.channelCount);
    record.ECGChannelNames = channelNamesOf(signal);
    record.ECGResolution = holter::numtext::formatInt(signal.resolutionBits);
    record.ECGGainMin = holter::numtext::formatFixed(signal.minValue, 2);
    record.ECGGainMax = holter::numtext::formatFixed(signal.maxValue, 2);
    for (const StudyKey& k : kStudyKeys)
        record.*k.member = fitToWidth(study.properties[k.key], k.width);
    return record;
}

THolterStudy* TRawFileHolterDatabase::createStudy(StudyData& data)
{
    const int number = newStudyNumber();
    // The number is written into the caller's record before any file exists, so the .study file
    // and the table entry both carry it.
    data.id = number;
    auto path = [&](const char* extension) { return studyFilePath(number, extension).string(); };

    auto study = std::make_unique<THolterStudy>();
    try {
        writeStudyFile(path(".study"), data);
        const PatientData patient = patientOf(data);
        study->id = number;
        study->patientId = data.patientId;
        study->status = data.status;
        // Each part is released into the study at once, so if a later step throws, discardParts
        // deletes everything built so far. The order follows dependencies: beats need the signal,
        // and the classification needs both the signal and the beats.
        study->signal = createSignal(path(".ecg"), data).release();
        study->beats = createBeatList(study->signal, path(".beats")).release();
        study->classification = createClassification(study->signal, study->beats, path(".class")).release();
        study->events = createEventList(study->signal, path(".events")).release();
        study->reportData = createReportData(path(".report")).release();
        study->studyDateTime = fitToWidth(data.studyDateTime, kDateTimeWidth);
        study->recordingDateTime = fitToWidth(data.recordingDateTime, kDateTimeWidth);
        fillProperties(*study, data, patient);
        // The header is built last because it reads the properties and the date-times set above.
        writeEcgHeader(*study->signal, buildEcgHeader(study.get()));

        // The entry goes into the list before the save writes the table. It is popped if the save
        // fails, so the in-memory list never holds a study whose files are then removed.
        studies.push_back(data);
        try {
            saveStudyTable();
        } catch (...) {
            studies.pop_back();
            throw;
        }
    } catch (...) {
        // The number was free of files, so everything under it is ours.
        discardParts(*study);
        // Every study extension is removed, including files never created. Errors are ignored so
        // that the original exception is the one rethrown.
        for (const char* extension : holter::studyarchive::kExtensions) {
            std::error_code ec;
            fs::remove(path(extension), ec);
        }
        throw;
    }
    openStudies.push_back(study.get());
    return study.release();
}
