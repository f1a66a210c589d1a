// A journal of a save of a study's record, from outside (either layout), its
// check made good: the start that finds it beside study 1 either sets it
// aside, the study's files and the index as they were, or finishes it, and
// then the study file and header it leaves read as study 1's. No journal
// stays behind.
#include "fuzzSupport.h"
#include "studyFolders.h"

#include "model/ecgHeader.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/xml.h"

#include <zlib.h>

namespace {

const fuzz::fs::path& pristine()
{
    static const fuzz::fs::path folder = [] {
        fuzz::setTypeLabels();
        const fuzz::fs::path f = fuzz::emptyFolder("recordJournal-pristine");
        TRawFileHolterDatabase db(f, fuzz::workFolder() / "recordJournal.ini");
        THolterStudy* study = fuzz::newStudy(db, 2500);
        study->status = ACQUIRED_STUDY;
        db.saveStudy(study);
        db.closeStudy(study);
        return f;
    }();
    return folder;
}

bool studyFileOfStudy1(const fuzz::fs::path& path)
{
    try {
        pugi::xml_document doc;
        holter::xml::parseFile(doc, path);
        StudyData record;
        TRawFileHolterDatabase::readStudyElement(doc.document_element(), record);
        return record.id == 1;
    } catch (const holter::HolterError&) {
        return false;
    }
}

bool headerOfStudy1(const fuzz::fs::path& ecg)
{
    try {
        pugi::xml_document doc;
        return holter::ecgheader::parse(holter::ecgheader::readText(ecg), doc)
               && holter::ecgheader::readStudyFields(doc.document_element()).studyId == 1;
    } catch (const holter::HolterError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::fs::path folder = fuzz::copyOfDatabase(pristine(), "recordJournal");
    std::string journal(reinterpret_cast<const char*>(data), size);
    if (journal.size() >= 4) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(journal.data()), static_cast<uInt>(journal.size() - 4)));
        holter::binio::putU32(reinterpret_cast<unsigned char*>(journal.data() + journal.size() - 4), crc);
    }
    const fuzz::fs::path journalPath = folder / "00000001.record.journal";
    fuzz::writeFile(journalPath, journal);
    const char* const own[] = {"00000001.study", "00000001.ecg", "STUDIES"};
    std::map<std::string, std::string> before;
    for (const char* name : own)
        before[name] = fuzz::readFile(folder / name);
    {
        TRawFileHolterDatabase db(folder, fuzz::workFolder() / "recordJournal.ini");
    }
    if (fuzz::fs::exists(journalPath))
        fuzz::broken("a record journal stayed after the start");
    const fuzz::fs::path aside = folder / "00000001.record.journal.bad";
    if (fuzz::fs::exists(aside)) {
        if (fuzz::readFile(aside) != journal)
            fuzz::broken("a journal set aside is not the journal found");
        for (const char* name : own)
            if (fuzz::readFile(folder / name) != before[name])
                fuzz::broken("a journal set aside changed a file of the study");
        return 0;
    }
    if (!studyFileOfStudy1(folder / "00000001.study"))
        fuzz::broken("a finished journal left a study file that is not study 1's");
    if (!headerOfStudy1(folder / "00000001.ecg"))
        fuzz::broken("a finished journal left a header that is not study 1's");
    return 0;
}
