// The settings file from outside: read, a key written, and read back by a
// second reader.
#include "fuzzSupport.h"

#include "platform/errors.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::fs::path folder = fuzz::emptyFolder("settings");
    const fuzz::fs::path path = folder / "Mirovanta Holter 3.ini";
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        holter::Settings settings(path);
        for (const char* key : {"DB/Config/adquisition/ECGGain", "MainForm/Left", "DB/Config/colorCode/N"})
            settings.value(key);
        settings.setValue("DB/Config/filter/noise", "notch50hz");
        holter::Settings again(path);
        if (again.value("DB/Config/filter/noise") != "notch50hz")
            fuzz::broken("a written setting does not read back");
    } catch (const holter::FileError&) {
    }
    return 0;
}
