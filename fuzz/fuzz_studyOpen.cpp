// A study's files from outside, one at a time (the first byte picks the
// study state and the file; alone, it stands for the file missing): the
// study opens and closes, or its open fails and no file of the folder has
// changed. A processed study opens with each
// beat listed by exactly the class it stores, and sums that are its beats'.
#include "fuzzSupport.h"
#include "studyFolders.h"
#include "support/classConsistency.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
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
    for (int status : {NEW_STUDY, ACQUIRED_STUDY, PROCESSED_STUDY}) {
        THolterStudy* study = fuzz::newStudy(db, 5000);
        study->events->addEvent()->setDescription("Dolor");
        TBeatClass* wide = study->classification->newClass();
        wide->setType(0, "ancho");
        if (status == PROCESSED_STUDY) {
            for (int i = 0; i < 15; ++i) {
                TBeat beat(0, study->signal);
                beat.time = 1.0 + i;
                beat.duration = 0.1;
                beat.setGlobalValue(TGlobalMeasure::RR, 0.8 + 0.01 * i);
                beat.setGlobalValue(TGlobalMeasure::MeanRR, 0.85);
                for (int c = 0; c < 2; ++c) {
                    beat.setChannelValue(c, TChannelMeasure::Fiducial, beat.time + 0.01 * c);
                    beat.setChannelValue(c, TChannelMeasure::QrsPolarity, i % 3 - 1);
                    beat.setChannelValue(c, TChannelMeasure::QrsWidth, 0.08);
                }
                const int index = study->beats->addBeat(beat);
                (i % 4 ? wide : study->classification->getUnclassifiedClass())->addBeat(index);
            }
            study->deleteBeat(7);
        }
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

    const fuzz::fs::path folder = fuzz::copyOfDatabase(source, "study");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "study.ini");
    // A lone byte stands for the file missing.
    if (size == 1)
        fuzz::fs::remove(db.studyFilePath(studyId, extension));
    else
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
        if (study->status == PROCESSED_STUDY && !classInconsistencies(*study, false).empty())
            fuzz::broken("an opened study's classes disagree with its beats");
        for (int i = 0; i < study->events->getCount(); ++i)
            study->events->getEvent(i);
        try {
            db.closeStudy(study);
        } catch (const holter::HolterError&) {
        }
    }
    return 0;
}
