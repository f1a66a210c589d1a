// The tables of a database folder from outside ("STUDIES", "PATIENTS",
// "HEADINGS", "DefaultReportOptions", or a study file that the index does
// not list; the first byte picks one): the database opens, saves what it
// read, and the next start finds every file well-formed (nothing more set
// aside).
#include "fuzzSupport.h"

#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"

#include <chrono>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"STUDIES", "PATIENTS", "HEADINGS", "DefaultReportOptions",
                                         "00000002.study"};
    const size_t variant = data[0] % 5;
    const fuzz::fs::path folder = fuzz::emptyFolder("tables");
    const fuzz::fs::path settings = fuzz::workFolder() / "tables.ini";
    fuzz::writeFile(folder / kNames[variant], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    // A study file beside an index that lists no study: the start lists it
    // again from its own record.
    // It is older than the index, so the first start decides what becomes
    // of it.
    if (variant == 4) {
        fuzz::writeFile(folder / "STUDIES", "<studyTable version=\"1\"/>");
        const fuzz::fs::path study = folder / kNames[variant];
        fuzz::fs::last_write_time(study, fuzz::fs::last_write_time(folder / "STUDIES") - std::chrono::hours(1));
    }
    {
        auto db = std::make_unique<TRawFileHolterDatabase>(folder, settings);
        db->saveStudyTable();
        db->savePatientTable();
        db->saveHeadings();
        db->saveDefaultReportOptions();
        StudyData study;
        for (bool found = db->firstStudy(study); found; found = db->nextStudy(study))
            db->isStudyOpen(study.id);
        db->newStudyNumber();
        db->newPatientNumber();
    }
    const auto before = fuzz::snapshot(folder);
    { TRawFileHolterDatabase again(folder, settings); }
    const auto after = fuzz::snapshot(folder);
    for (const auto& [file, bytes] : after)
        if (!before.count(file))
            fuzz::broken("a table the database wrote was set aside at the next start");
    return 0;
}
