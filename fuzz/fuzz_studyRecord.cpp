// Study records from outside: read, written and read again to the same
// record.
#include "fuzzSupport.h"

#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::fs::path folder = fuzz::emptyFolder("studyRecord");
    static TRawFileHolterDatabase db(folder, fuzz::workFolder() / "studyRecord.ini");
    const fuzz::fs::path path = folder / "00000001.study";
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    StudyData record;
    try {
        if (!db.readStudyFile(path, record))
            return 0;
    } catch (const holter::ConversionError&) {
        return 0;
    }
    db.writeStudyFile(path, record);
    StudyData again;
    try {
        if (!db.readStudyFile(path, again))
            fuzz::broken("a written study record does not parse");
    } catch (const holter::ConversionError&) {
        fuzz::broken("a written study record has a number that is not one");
    }
    // Texts are cut to their fields and trimmed on writing: a second round
    // must change nothing more.
    db.writeStudyFile(path, again);
    StudyData third;
    db.readStudyFile(path, third);
    if (!(third == again))
        fuzz::broken("a written study record does not read back the same");
    return 0;
}
