// A study's files from outside, one at a time (the first byte picks the
// study state and the file): the study opens and closes, or its open fails
// and no file of the folder has changed.
#include "fuzzSupport.h"

#include "model/beatClass.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"

#include <vector>

namespace {

// Studies 1, 2 and 3, new (with samples), acquired and processed, each
// with all six files; made once.
fuzz::fs::path makeTemplate()
{
    const fuzz::fs::path folder = fuzz::emptyFolder("studyTemplate");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "studyTemplate.ini");
    PatientData patient;
    patient.name = "Ana";
    db.addPatient(patient);
    for (int status : {NEW_STUDY, ACQUIRED_STUDY, PROCESSED_STUDY}) {
        StudyData record;
        record.patientId = patient.id;
        record.ECGSamplingRate = "250";
        record.ECGChannels = "2";
        record.ECGResolution = "8";
        THolterStudy* study = db.createStudy(record);
        std::vector<signed char> frames(2 * 5000);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<signed char>(i % 90 - 45);
        study->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        study->events->addEvent()->setDescription("Dolor");
        study->classification->newClass()->setType(0, "ancho");
        study->status = status;
        db.saveStudy(study);
        db.closeStudy(study);
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::setTypeLabels();
    static const fuzz::fs::path source = makeTemplate();
    static const char* const kExtensions[] = {".study", ".ecg", ".beats", ".class", ".events", ".report"};
    const int studyId = 1 + data[0] % 3;
    const char* extension = kExtensions[(data[0] / 3) % 6];

    const fuzz::fs::path folder = fuzz::emptyFolder("study");
    fuzz::fs::copy(source, folder, fuzz::fs::copy_options::recursive | fuzz::fs::copy_options::overwrite_existing);
    fuzz::fs::remove(folder / "LOCK");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "study.ini");
    fuzz::writeFile(db.studyFilePath(studyId, extension),
                    std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto before = fuzz::snapshot(folder);
    THolterStudy* study = nullptr;
    try {
        study = db.openStudy(studyId);
    } catch (const holter::HolterError&) {
        if (fuzz::snapshot(folder) != before)
            fuzz::broken("a failed study open changed a file");
        return 0;
    }
    if (study) {
        for (int i = 0; i < study->events->getCount(); ++i)
            study->events->getEvent(i);
        try {
            db.closeStudy(study);
        } catch (const holter::HolterError&) {
        }
    }
    return 0;
}
