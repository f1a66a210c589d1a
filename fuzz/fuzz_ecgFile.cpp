// ECG files (header and samples) from outside: opened through the database,
// every sample read, the patient index rebuilt from them. Reading never
// changes the file, and the rebuilt index parses again.
#include "fuzzSupport.h"

#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/xml.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::fs::path folder = fuzz::emptyFolder("db");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "settings.ini");
    const fuzz::fs::path ecg = db.studyFilePath(1, ".ecg");
    fuzz::writeFile(ecg, input);
    try {
        std::unique_ptr<TRawFileSignal<signed char>> signal(db.openEcgFile(1));
        std::vector<double> samples(4096);
        for (int c = 0; c < signal->channelCount; ++c)
            for (int start = 0; start < signal->getSampleCount(); start += 4096)
                signal->getSamples(c, start, 4096, samples.data());
    } catch (const holter::HolterError&) {
    }
    try {
        db.rebuildPatientTable();
        pugi::xml_document doc;
        holter::xml::parseFile(doc, folder / "PATIENTS");
    } catch (const holter::XmlParseError&) {
        fuzz::broken("the rebuilt patient index does not parse");
    } catch (const holter::HolterError&) {
    }
    if (fuzz::readFile(ecg) != input)
        fuzz::broken("reading changed the ECG file");
    return 0;
}
