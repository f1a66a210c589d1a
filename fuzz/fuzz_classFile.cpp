// Class files from outside: read, classes merged and fed a beat, saved; the
// saved file reads back to the same file, and the sums never overflow.
#include "fuzzSupport.h"

#include "model/beat.h"
#include "model/beatClass.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setTypeLabels();
    static Fixture fixture;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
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
