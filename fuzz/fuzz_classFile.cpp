// Class files from outside: read, classes merged and fed a beat, saved; the
// saved file reads back to the same file, and the sums never overflow. As
// the class file of a processed study, the study opens with every beat in
// the class it stored, its classes those of its beats.
#include "fuzzSupport.h"
#include "studyFolders.h"
#include "support/classConsistency.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"

#include <memory>
#include <vector>

namespace {

// A second of two channels and two beats of it, made once.
struct Fixture {
    fuzz::fs::path folder = fuzz::emptyFolder("classFixture");
    TRawFileSignal<signed char> signal{(folder / "s.ecg").string(), 2, 250, 4096, 1};
    std::unique_ptr<TRawFileBeatList> beats;
    Fixture()
    {
        std::vector<signed char> frames(2 * 4096 * 2);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<signed char>(i * 7 % 200 - 100);
        signal.appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        beats = std::make_unique<TRawFileBeatList>(&signal, (folder / "b.beats").string(), 1);
        for (double t : {1.0, 2.0}) {
            TBeat b(0, &signal);
            b.time = t;
            b.duration = 0.1;
            for (int c = 0; c < 2; ++c) {
                b.setChannelValue(c, TChannelMeasure::Fiducial, t + 0.02);
                b.setChannelValue(c, TChannelMeasure::QrsPolarity, 2000000000.0);
            }
            beats->addBeat(b);
        }
    }
};

// A database holding study 1, processed: two channels, 30 beats in four
// classes (one with a subtype) and a deleted beat; made once.
fuzz::fs::path makeStudy()
{
    const fuzz::fs::path folder = fuzz::emptyFolder("classStudy");
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "classStudy.ini");
    THolterStudy* study = fuzz::newStudy(db, 250 * 32);
    for (int c = 1; c <= 4; ++c)
        study->classification->createClass(c)->setType(c % 4, c == 2 ? "ancho" : nullptr);
    for (int i = 0; i < 30; ++i)
        study->classification->getClass(1 + i % 4)->addBeat(fuzz::addBeatAt(*study, 0.5 + i));
    study->deleteBeat(9);
    fuzz::storeProcessed(db, study);
    return folder;
}

// The input as the class file of the processed study.
void openAsTheStudysClassFile(std::string_view input)
{
    static const fuzz::fs::path source = makeStudy();
    static const std::vector<int32_t> stored = fuzz::storedClasses(source / "00000001.beats", 2);
    const fuzz::fs::path folder = fuzz::copyOfDatabase(source, "classStudyCopy");
    fuzz::writeFile(folder / "00000001.class", input);
    TRawFileHolterDatabase db(folder, fuzz::workFolder() / "classStudy.ini");
    THolterStudy* study = db.openStudy(1);
    fuzz::expectStoredClasses(*study, stored);
    if (!classInconsistencies(*study, false).empty())
        fuzz::broken("an opened study's classes disagree with its beats");
    db.closeStudy(study);
    if (fuzz::storedClasses(folder / "00000001.beats", 2) != stored)
        fuzz::broken("opening a study with a damaged class file wrote its beats");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setTypeLabels();
    static Fixture fixture;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    openAsTheStudysClassFile(input);
    const fuzz::fs::path folder = fuzz::emptyFolder("classes");
    const fuzz::fs::path path = folder / "00000001.class";
    fuzz::writeFile(path, input);
    std::string saved;
    try {
        TRawFileBeatClassification classes(&fixture.signal, fixture.beats.get(), path.string(), 0);
        TBeatClass* first = classes.getFirstClass();
        TBeatClass* second = first ? classes.getNextClass() : nullptr;
        if (first && second)
            classes.mergeClasses(first->id, second->id);
        if (first) {
            first->addBeat(0);
            first->removeBeat(0);
            first->getPolarity(0);
            first->getTemplate(0);
        }
        classes.save();
        saved = fuzz::readFile(path);
        classes.discard();
    } catch (const holter::FileError&) {
        return 0;
    }
    TRawFileBeatClassification again(&fixture.signal, fixture.beats.get(), path.string(), 0);
    again.save();
    if (fuzz::readFile(path) != saved)
        fuzz::broken("a saved class file does not read back the same");
    again.discard();
    return 0;
}
