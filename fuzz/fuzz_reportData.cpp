// Report data files from outside: read and saved; what is saved parses
// again and holds the same entries, keys beyond Latin-1 included (they are
// written as character references).
#include "fuzzSupport.h"

#include "model/holterReportData.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::fs::path folder = fuzz::emptyFolder("report");
    const std::string path = (folder / "00000001.report").string();
    fuzz::writeFile(path, input);
    try {
        TXmlFileHolterReportData report(path, false);
        report.getOption("printSummaryTable");
        report.save();
    } catch (const holter::XmlParseError&) {
        return 0;
    }
    const std::string saved = fuzz::readFile(path);
    try {
        TXmlFileHolterReportData again(path, false);
        again.save();
        if (fuzz::sortedLines(fuzz::readFile(path)) != fuzz::sortedLines(saved))
            fuzz::differ("a saved report data file does not read back the same", saved, fuzz::readFile(path));
    } catch (const holter::XmlParseError&) {
        fuzz::broken("a saved report data file does not parse");
    }
    return 0;
}
