#pragma once
// What the fuzz targets of a study's files share: a study database made
// once and copied per input, and what every opening is held to: a study
// opens with each beat in the class its beats file stored, never fewer
// classified beats than it stored.
#include "fuzzSupport.h"

#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/binio.h"

#include <cstdint>
#include <vector>

namespace fuzz {

// A new study of two channels at 250 Hz holding `samples` samples a
// channel, of a patient added for it.
inline THolterStudy* newStudy(TRawFileHolterDatabase& db, int samples)
{
    PatientData patient;
    patient.name = "Ana";
    db.addPatient(patient);
    StudyData record;
    record.patientId = patient.id;
    record.ECGSamplingRate = "250";
    record.ECGChannels = "2";
    record.ECGResolution = "8";
    THolterStudy* study = db.createStudy(record);
    std::vector<signed char> frames(2 * static_cast<size_t>(samples));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<signed char>(i % 90 - 45);
    study->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    return study;
}

// A beat at `time` seconds with its fiducial point on both channels, added
// to the study's beats; its index.
inline int addBeatAt(THolterStudy& study, double time)
{
    TBeat beat(0, study.signal);
    beat.time = time;
    beat.duration = 0.1;
    for (int c = 0; c < 2; ++c)
        beat.setChannelValue(c, TChannelMeasure::Fiducial, time);
    return study.beats->addBeat(beat);
}

// The study stored as processed, and closed.
inline void storeProcessed(TRawFileHolterDatabase& db, THolterStudy* study)
{
    study->status = PROCESSED_STUDY;
    db.saveStudy(study);
    db.closeStudy(study);
}

// A copy of a database folder made once, for one input; the program that
// made it holds no lock on the copy.
inline fs::path copyOfDatabase(const fs::path& source, const char* name)
{
    const fs::path folder = emptyFolder(name);
    fs::copy(source, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(folder / "LOCK");
    return folder;
}

// The class numbers a beats file stores, record by record.
inline std::vector<int32_t> storedClasses(const fs::path& beatsFile, int channels)
{
    const std::string bytes = readFile(beatsFile);
    const size_t record = 20 + 52 * static_cast<size_t>(channels);
    std::vector<int32_t> out;
    for (size_t p = 0; p + record <= bytes.size(); p += record)
        out.push_back(holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + p + 16));
    return out;
}

// Breaks when an opened study holds a beat out of the class it stored
// (one stored in a class, not in one now, or in another).
inline void expectStoredClasses(THolterStudy& study, const std::vector<int32_t>& stored)
{
    TBeat beat;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] <= 0)
            continue;
        if (!study.beats->getBeat(static_cast<int>(i), beat) || beat.classId != stored[i])
            broken("a study opened with fewer classified beats than it stored");
    }
}

} // namespace fuzz
