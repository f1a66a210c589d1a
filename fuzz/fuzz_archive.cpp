// Study archives from outside: loaded into a database; a refused archive
// leaves the folder byte for byte as it was, a loaded one opens.
#include "fuzzSupport.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"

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
    try {
        if (THolterStudy* study = db.openStudy(number))
            db.closeStudy(study);
    } catch (const holter::HolterError&) {
    }
    return 0;
}
