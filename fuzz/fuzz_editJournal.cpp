// An edit journal from outside, and one of a real edit cut short and then
// damaged. The first byte picks which.
// From outside (the checks of its records made good, so that their fields
// are read): the opening puts back files of the journal's own study only,
// in its folder, or fails with a file error; the journal is gone unless
// putting back failed.
// Damaged: a journal written for an edit of some records and the class
// file, the edit stopped after some of its writes, then bytes of the
// journal changed or cut as the fuzz input says. The opening never calls
// the edit undone, or kept, unless the files are as before it, or as after
// it; undone in part, it tells every record that is not as before.
#include "fuzzSupport.h"

#include "model/editJournal.h"
#include "platform/errors.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr std::string_view kMark = "JREC";
constexpr size_t kRecord = 8;
constexpr int kRecords = 12;

uint32_t crcOf(std::string_view bytes)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Every record's check made good, as the journal's writer would have made it.
void makeChecksGood(std::string& journal)
{
    if (journal.starts_with("HOLTERJ1")) {
        if (journal.size() >= 4) {
            const uint32_t crc = crcOf(std::string_view(journal).substr(0, journal.size() - 4));
            std::memcpy(journal.data() + journal.size() - 4, &crc, 4);
        }
        return;
    }
    for (size_t at = journal.find(kMark); at != std::string::npos; at = journal.find(kMark, at + 1)) {
        if (journal.size() - at < kMark.size() + 5)
            break;
        uint32_t head = 0;
        std::memcpy(&head, journal.data() + at + kMark.size() + 1, 4);
        const size_t checked = 1 + 4 + static_cast<size_t>(head);
        if (head > journal.size() || journal.size() - at - kMark.size() < checked + 4)
            continue;
        const uint32_t crc = crcOf(std::string_view(journal).substr(at + kMark.size(), checked));
        std::memcpy(journal.data() + at + kMark.size() + checked, &crc, 4);
    }
}

const fuzz::fs::path kStudy = "00000007";

fuzz::fs::path own(const fuzz::fs::path& folder, const char* extension)
{
    fuzz::fs::path p = folder / kStudy;
    p += extension;
    return p;
}

TEditJournal::Outcome recoverWithCopies(const fuzz::fs::path& folder)
{
    int copies = 0;
    return TEditJournal::recover(
        own(folder, ".beats"), {{own(folder, ".beats"), false}, {own(folder, ".class"), true}},
        [&](const fuzz::fs::path& file, bool) {
            fuzz::fs::path copy = file;
            copy += ".copy" + std::to_string(++copies);
            fuzz::fs::copy_file(file, copy);
            return copy;
        });
}

void fromOutside(const uint8_t* data, size_t size)
{
    const fuzz::fs::path root = fuzz::emptyFolder("journal");
    const fuzz::fs::path folder = root / "HOLTER.DB";
    fuzz::fs::create_directories(folder);
    fuzz::writeFile(root / "outside", "outside");
    fuzz::writeFile(folder / "00000008.class", "another study");
    fuzz::writeFile(own(folder, ".beats"), "AAAAAAAABBBBBBBBCCCCCCCC");
    fuzz::writeFile(own(folder, ".class"), "new classes");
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
    makeChecksGood(journal);
    const fuzz::fs::path path = own(folder, ".journal");
    fuzz::writeFile(path, journal);
    bool putBack = true;
    try {
        recoverWithCopies(folder);
    } catch (const holter::FileError&) {
        putBack = false;
    }
    if (others() != before)
        fuzz::broken("a file that is not the study's changed");
    if (putBack && fuzz::fs::exists(path))
        fuzz::broken("the journal stayed");
}

void damaged(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const fuzz::fs::path folder = fuzz::emptyFolder("damagedJournal");
    const fuzz::fs::path beats = own(folder, ".beats");
    const fuzz::fs::path classes = own(folder, ".class");
    std::string before;
    for (int i = 0; i < kRecords; ++i)
        before += std::string(kRecord, static_cast<char>('A' + i));
    const std::string classesBefore = "old classes";
    const std::string classesAfter = "new classes";
    // The records the edit changes: a bit each.
    const unsigned changed = (static_cast<unsigned>(data[0] >> 1) | (static_cast<unsigned>(data[1]) << 7)) & 0xfffu;
    std::string after = before;
    std::vector<int> places;
    for (int i = 0; i < kRecords; ++i)
        if (changed & (1u << i)) {
            places.push_back(i);
            for (size_t k = 0; k < kRecord; ++k)
                after[i * kRecord + k] = static_cast<char>('a' + i);
        }
    fuzz::writeFile(beats, before);
    fuzz::writeFile(classes, classesBefore);
    {
        TEditJournal journal(beats);
        for (const int i : places)
            journal.keepBytes(beats, static_cast<int64_t>(i * kRecord), std::string_view(before).substr(i * kRecord, kRecord),
                              std::string_view(after).substr(i * kRecord, kRecord));
        journal.keepFile(classes, classesAfter);
        journal.write();
    }
    // The edit stopped after `written` records (the last one torn when the
    // input says), or after every record and the class file.
    const size_t written = data[2] % (places.size() + 2);
    std::string found = before;
    for (size_t j = 0; j < std::min(written, places.size()); ++j) {
        const size_t at = static_cast<size_t>(places[j]) * kRecord;
        const size_t length = (j + 1 == written && (data[2] & 0x80)) ? kRecord / 2 : kRecord;
        found.replace(at, length, after, at, length);
    }
    fuzz::writeFile(beats, found);
    if (written > places.size())
        fuzz::writeFile(classes, classesAfter);

    // The damage: (what, where, value) triples.
    const fuzz::fs::path path = own(folder, ".journal");
    std::string journal = fuzz::readFile(path);
    for (size_t k = 3; k + 2 < size && !journal.empty(); k += 3) {
        const size_t at = data[k + 1] * 7u % journal.size();
        switch (data[k] % 3) {
        case 0: journal[at] = static_cast<char>(journal[at] ^ (data[k + 2] | 1)); break;
        case 1: journal.resize(at); break;
        default: journal.erase(at, data[k + 2] % 32); break;
        }
    }
    fuzz::writeFile(path, journal);

    TEditJournal::Outcome outcome;
    try {
        outcome = recoverWithCopies(folder);
    } catch (const holter::FileError&) {
        fuzz::broken("a damaged journal failed to put back its study's own files");
    }
    const std::string beatsNow = fuzz::readFile(beats);
    const std::string classesNow = fuzz::readFile(classes);
    switch (outcome.recovery) {
    case TEditJournal::Recovery::None:
        fuzz::broken("a journal was not found");
    case TEditJournal::Recovery::RolledBack:
        if (beatsNow != before || classesNow != classesBefore)
            fuzz::broken("an edit called undone is not as before");
        break;
    case TEditJournal::Recovery::Completed:
        if (beatsNow != after || classesNow != classesAfter)
            fuzz::broken("an edit called kept is not as after");
        break;
    case TEditJournal::Recovery::PartlyUndone: {
        int notBefore = 0;
        for (int i = 0; i < kRecords; ++i)
            notBefore += beatsNow.compare(i * kRecord, kRecord, before, i * kRecord, kRecord) != 0;
        int toldBeats = 0;
        bool toldClasses = false;
        for (const TEditJournal::Unrestored& u : outcome.unrestored) {
            if (u.file == beats)
                toldBeats = u.records < 0 ? kRecords : u.records;
            toldClasses = toldClasses || (u.file == classes && u.whole);
        }
        if (notBefore > toldBeats || (classesNow != classesBefore && !toldClasses))
            fuzz::broken("an edit undone in part holds more of it than told");
        if (beatsNow.size() != before.size())
            fuzz::broken("the beats file was not cut back");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        damaged(data, size);
    else
        fromOutside(data + 1, size - 1);
    return 0;
}
