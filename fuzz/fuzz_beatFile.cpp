// Beat files from outside: every beat read; reading changes nothing.
#include "fuzzSupport.h"

#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::fs::path folder = fuzz::emptyFolder("beats");
    // The channel count decides the record size: the first byte picks it.
    const int channels = size > 0 ? 1 + data[0] % 4 : 2;
    TRawFileSignal<signed char> signal((folder / "s.ecg").string(), channels, 250, 4096, 1);
    const fuzz::fs::path path = folder / "00000001.beats";
    fuzz::writeFile(path, input);
    try {
        TRawFileBeatList beats(&signal, path.string(), 0);
        TBeat beat;
        for (int i = 0, n = std::min(beats.getCount(), 100000); i < n; ++i)
            beats.getBeat(i, beat);
        for (int i = 0, k = 0; k < 100000 && beats.getNextBeat(i, beat); ++k)
            i = beat.index;
        for (double t : {0.0, 1.0, 1e6})
            beats.findBeatAt(t, beat) || beats.findBeatAfter(t, beat) || beats.findBeatBefore(t, beat);
    } catch (const holter::HolterError&) {
    }
    if (fuzz::readFile(path) != input)
        fuzz::broken("reading changed the beat file");
    return 0;
}
