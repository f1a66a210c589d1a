// An edit journal from outside, its checksum made good so that its fields
// are read: the opening puts back files of the journal's own study only,
// in its folder, or fails with a file error, or discards the journal; the
// journal is gone unless putting back failed.
#include "fuzzSupport.h"

#include "model/editJournal.h"
#include "platform/errors.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::fs::path root = fuzz::emptyFolder("journal");
    const fuzz::fs::path folder = root / "HOLTER.DB";
    fuzz::fs::create_directories(folder);
    fuzz::writeFile(root / "outside", "outside");
    fuzz::writeFile(folder / "00000008.class", "another study");
    fuzz::writeFile(folder / "00000007.beats", "AAAAAAAABBBBBBBBCCCCCCCC");
    fuzz::writeFile(folder / "00000007.class", "new classes");
    // Every file but the study's own (which the journal may put back) with its bytes.
    const auto others = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fuzz::fs::recursive_directory_iterator(root)) {
            const std::string name = fuzz::fs::relative(e.path(), root).string();
            if (!name.starts_with("HOLTER.DB/00000007."))
                files[name] = e.is_regular_file() ? fuzz::readFile(e.path()) : "/";
        }
        return files;
    };
    const auto before = others();

    std::string journal(reinterpret_cast<const char*>(data), size);
    if (journal.size() >= 4) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(journal.data()), static_cast<uInt>(journal.size() - 4)));
        std::memcpy(journal.data() + journal.size() - 4, &crc, 4);
    }
    const fuzz::fs::path path = folder / "00000007.journal";
    fuzz::writeFile(path, journal);
    bool putBack = true;
    try {
        TEditJournal::recover(folder / "00000007.beats");
    } catch (const holter::FileError&) {
        putBack = false;
    }
    if (others() != before)
        fuzz::broken("a file that is not the study's changed");
    if (putBack && fuzz::fs::exists(path))
        fuzz::broken("the journal stayed");
    return 0;
}
