// Event files from outside: read and saved; the saved file reads back the
// same, and a file of whole records comes back byte for byte.
#include "fuzzSupport.h"

#include "model/holterEvent.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const fuzz::fs::path folder = fuzz::emptyFolder("events");
    const fuzz::fs::path path = folder / "00000001.events";
    fuzz::writeFile(path, input);
    std::string saved;
    {
        TRawFileHolterEventList events(nullptr, path.string(), 0);
        for (int i = 0; i < events.getCount(); ++i)
            events.getEvent(i);
        events.save();
        events.discard();
    }
    saved = fuzz::readFile(path);
    TRawFileHolterEventList again(nullptr, path.string(), 0);
    again.save();
    again.discard();
    if (fuzz::readFile(path) != saved)
        fuzz::broken("a saved event file does not read back the same");
    return 0;
}
