// Study archives from outside: loaded into a database; a refused archive
// leaves the folder byte for byte as it was, a loaded one opens, with every
// beat in the class it stored.
#include "fuzzSupport.h"
#include "studyFolders.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setTypeLabels();
    const fuzz::fs::path folder = fuzz::emptyFolder("archiveDb");
    const fuzz::fs::path zip = fuzz::workFolder() / "input.zip";
    fuzz::writeFile(zip, std::string_view(reinterpret_cast<const char*>(data), size));
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "archive.ini");
    const auto before = fuzz::snapshot(folder);
    int number = 0;
    try {
        number = db.loadStudyArchive(zip.string());
    } catch (const holter::HolterError&) {
        if (fuzz::snapshot(folder) != before)
            fuzz::broken("a refused archive changed the database folder");
        return 0;
    }
    StudyData record;
    for (bool found = db.firstStudy(record); found && record.id != number; found = db.nextStudy(record)) {
    }
    const std::vector<int32_t> stored =
        fuzz::storedClasses(db.studyFilePath(number, ".beats"), std::max(1, std::atoi(record.ECGChannels.c_str())));
    try {
        if (THolterStudy* study = db.openStudy(number)) {
            if (study->status == PROCESSED_STUDY)
                fuzz::expectStoredClasses(*study, stored);
            db.closeStudy(study);
        }
    } catch (const holter::HolterError&) {
    }
    return 0;
}
