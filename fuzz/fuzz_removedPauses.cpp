// The removed pauses of a processed study from outside (the text its report
// data holds): the study opens with every beat in the class it stored, only
// finite times of the recording are read, and a removal made after the
// opening is stored and read back.
#include "fuzzSupport.h"
#include "studyFolders.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyReview.h"

#include <cmath>
#include <vector>

namespace {

// Study 1, processed: two channels of 20 s, a beat a second in two classes.
fuzz::fs::path makeStudy()
{
    const fuzz::fs::path folder = fuzz::emptyFolder("pausesStudy");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "pausesStudy.ini");
    THolterStudy* study = fuzz::newStudy(db, 250 * 20);
    TBeatClass* normal = study->classification->newClass();
    normal->setType(0, nullptr);
    TBeatClass* wide = study->classification->newClass();
    wide->setType(1, "ancho");
    for (int i = 0; i < 18; ++i)
        (i % 5 ? normal : wide)->addBeat(fuzz::addBeatAt(*study, 1.0 + i));
    fuzz::storeProcessed(db, study);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setTypeLabels();
    static const fuzz::fs::path source = makeStudy();
    static const std::vector<int32_t> stored = fuzz::storedClasses(source / "00000001.beats", 2);
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));

    const fuzz::fs::path folder = fuzz::copyOfDatabase(source, "pausesStudyCopy");
    {
        TXmlFileHolterReportData report((folder / "00000001.report").string(), false);
        report.setUserData("analysis/removedPauses", text);
        report.save();
    }
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "pausesStudy.ini");
    THolterStudy* study = db.openStudy(1);
    fuzz::expectStoredClasses(*study, stored);
    const double end = study->signal->getDuration();
    std::set<double> removed = holter::removedPauses(*study->reportData);
    for (const double t : removed)
        if (!std::isfinite(t) || t < 0.0 || t > end)
            fuzz::broken("a removed pause that is no time of the recording was read");
    // A new removal is stored whatever the text held.
    removed.insert(7.0);
    holter::setRemovedPauses(*study->reportData, removed);
    study->reportData->save();
    db.closeStudy(study);
    study = db.openStudy(1);
    if (!holter::removedPauses(*study->reportData).contains(7.0))
        fuzz::broken("a removed pause was not stored");
    if (!study->damagedFiles.empty())
        fuzz::broken("a study whose removed pauses were stored again opened damaged");
    db.closeStudy(study);
    return 0;
}
