/*
 * Checks how TRawFileHolterEventList stores Holter events as a flat run of fixed 273-byte records
 * and reads them back as THolterEvent objects. Each test either writes through a list opened in
 * mode 1 or writes raw bytes itself. It then reopens the file in mode 0 and checks counts, fields,
 * exact bytes and which events are still unsaved.
 */
#include "model/holterEvent.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Each test gets its own TempDir, so path does not exist until something writes it; the mode 0
// case in OpenErrors depends on that.
struct EventsFile : ::testing::Test {
    TempDir dir;
    std::string path = (dir.path() / "00000001.events").string();
};

// Builds one raw record the way the list lays it out: start at bytes 0-7, length at 8-15, up to
// 256 description bytes from 16, and the flag at 272, giving 8 + 8 + 256 + 1 = 273. Unused
// description bytes stay zero, so a shorter description ends with a NUL.
std::string record(double start, double length, const std::string& latin1, unsigned char flag)
{
    std::string r(273, '\0');
    std::memcpy(r.data(), &start, 8);
    std::memcpy(r.data() + 8, &length, 8);
    std::memcpy(r.data() + 16, latin1.data(), latin1.size());
    r[272] = static_cast<char>(flag);
    return r;
}

} // namespace

TEST_F(EventsFile, WritesTheExactRecordLayout)
{
    {
        // The inner scope ends the list before the file is read, so both save and the destructor
        // have run.
        TRawFileHolterEventList list(nullptr, path, 1);
        THolterEvent* a = list.addEvent();
        a->start = 1.5;
        a->length = 5.0;
        a->setDescription("Evento informado por el paciente");
        THolterEvent* b = list.addEvent();
        b->start = 3600.25;
        b->length = 2.5;
        b->setDescription("Taquicardia ñandú");
        b->inReport = false;
        list.save();
    }
    // Comparing against golden bytes fixes the whole layout, including both descriptions' encoding
    // and the inReport flag.
    EXPECT_EQ(readBytes(path), dataFile("events_two.bin"));

    TRawFileHolterEventList back(nullptr, path, 0);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.getEvent(1)->description, "Taquicardia ñandú");
    EXPECT_FALSE(back.getEvent(1)->inReport);
    // index is the event's position in the file, 1 for the second record.
    EXPECT_EQ(back.getEvent(1)->index, 1);
}

TEST_F(EventsFile, ReadsCutAndOddRecords)
{
    const std::string two = dataFile("events_two.bin");
    struct Case {
        std::string bytes;
        int count;
    };
    // 280 = 273 + 7 leaves the second record too short for its 8-byte start, so it is dropped. 290
    // = 273 + 17 holds its start, its length and one byte, which is expected to read as an empty
    // description. 545 = 273 + 16 + 256 lacks only the flag.
    const Case cases[] = {
        {"", 0},
        {two, 2},
        {two.substr(0, 280), 1},  // 7 bytes do not hold a start
        {two.substr(0, 290), 2},  // second event: start and length only
        {two.substr(0, 273 + 16 + 256), 2},  // all but the flag
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        TRawFileHolterEventList list(nullptr, path, 0);
        ASSERT_EQ(list.getCount(), c.count) << c.bytes.size();
        // In truncated files that still give two events, the missing flag reads as inReport true.
        if (c.count == 2 && c.bytes.size() < two.size()) {
            const THolterEvent* e = list.getEvent(1);
            EXPECT_DOUBLE_EQ(e->start, 3600.25);
            EXPECT_DOUBLE_EQ(e->length, 2.5);
            EXPECT_EQ(e->description, c.bytes.size() == 290 ? "" : "Taquicardia ñandú");
            EXPECT_TRUE(e->inReport);
        }
    }

    // Any non-zero flag is true; a description filling all 256 bytes is kept.
    writeBytes(path, record(1, 2, std::string(256, 'x'), 2));
    TRawFileHolterEventList list(nullptr, path, 0);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_TRUE(list.getEvent(0)->inReport);
    EXPECT_EQ(list.getEvent(0)->description, std::string(256, 'x'));
}

TEST_F(EventsFile, DescriptionsAreCutAt255Characters)
{
    const std::string exact(255, 'a');
    const std::string longText = std::string(254, 'b') + "ññ" + std::string(40, 'c');
    {
        TRawFileHolterEventList list(nullptr, path, 1);
        list.addEvent()->setDescription(exact.c_str());
        list.addEvent()->setDescription(longText.c_str());
        list.addEvent()->setDescription("");
        list.save();
    }
    const std::string bytes = readBytes(path);
    // Three records of 273 bytes each; the empty description still takes a full record.
    ASSERT_EQ(bytes.size(), 3u * 273);
    EXPECT_EQ(bytes[16 + 255], '\0');
    // The 255-character limit counts Latin-1 characters: 254 'b' plus one ñ, stored as the single
    // byte 0xF1 and followed by NUL, and the second ñ and the 'c's are cut.
    EXPECT_EQ(bytes.substr(273 + 16 + 254, 2), std::string("\xF1\0", 2));
    EXPECT_EQ(bytes[2 * 273 + 16], '\0');

    TRawFileHolterEventList back(nullptr, path, 0);
    EXPECT_EQ(back.getEvent(0)->description, exact);
    EXPECT_EQ(back.getEvent(1)->description, std::string(254, 'b') + "ñ");
    EXPECT_EQ(back.getEvent(2)->description, "");
}

TEST_F(EventsFile, AddAndRemoveKeepIndicesAndTheDestructorSaves)
{
    {
        TRawFileHolterEventList list(nullptr, path, 1);
        for (const char* d : {"A", "B", "C"})
            list.addEvent()->setDescription(d);
        list.save();
    }
    {
        TRawFileHolterEventList list(nullptr, path, 0);
        // Position 0 removes A; positions 5 and -1 are out of range and are ignored.
        list.removeEvent(0);
        list.removeEvent(5);
        list.removeEvent(-1);
        ASSERT_EQ(list.getCount(), 2);
        EXPECT_EQ(list.getEvent(0)->description, "B");
        // The survivors keep their file indices, so removing an event does not renumber the
        // others.
        EXPECT_EQ(list.getEvent(0)->index, 1);
        EXPECT_EQ(list.getEvent(1)->index, 2);
        EXPECT_EQ(list.getEvent(2), nullptr);
        EXPECT_EQ(list.getEvent(-1), nullptr);
        // No save: the destructor stores the removal.
    }
    {
        TRawFileHolterEventList list(nullptr, path, 0);
        ASSERT_EQ(list.getCount(), 2);
        EXPECT_EQ(list.getEvent(0)->description, "B");
        // After reopening, the two kept events sit at positions 0 and 1 and the added ones at 2
        // and 3. getEvent(3) shows a new event's defaults.
        list.addEvent();
        list.addEvent();
        THolterEvent* e = list.getEvent(3);
        EXPECT_EQ(e->index, 3);
        EXPECT_EQ(e->start, 0.0);
        EXPECT_EQ(e->length, 0.0);
        EXPECT_EQ(e->description, "");
        EXPECT_TRUE(e->inReport);
        list.save();
        // 4 × 273 = 1092 bytes: two reloaded events plus two new ones.
        EXPECT_EQ(std::filesystem::file_size(path), 4u * 273);
    }
}

TEST_F(EventsFile, OpenErrors)
{
    try {
        // Mode 2 gets its own message, distinct from the open and create failures below.
        TRawFileHolterEventList list(nullptr, path, 2);
        FAIL();
    } catch (const holter::FileError& e) {
        EXPECT_STREQ(e.what(), "invalid open mode");
    }
    try {
        // Mode 0 on a path that does not exist yet fails to open.
        TRawFileHolterEventList list(nullptr, path, 0);
        FAIL();
    } catch (const holter::FileError& e) {
        EXPECT_STREQ(e.what(), "error opening file");
    }
    try {
        // Mode 1 fails when the parent directory is missing.
        TRawFileHolterEventList list(nullptr, (dir.path() / "missing" / "x.events").string(), 1);
        FAIL();
    } catch (const holter::FileError& e) {
        EXPECT_STREQ(e.what(), "error creating file");
    }
}

TEST_F(EventsFile, FailedSaveKeepsTheOldFileAndReportsTheError)
{
    TRawFileHolterEventList list(nullptr, path, 1);
    list.addEvent()->setDescription("kept");
    list.save();
    const std::string before = readBytes(path);
    for (int i = 0; i < 20; ++i)
        list.addEvent();
    {
        // 1000 bytes is less than the 21 × 273 = 5733 the full list needs, so save must throw and
        // leave the previously saved file as it was.
        FileSizeLimit limit(1000);
        EXPECT_THROW(list.save(), holter::FileError);
    }
    EXPECT_EQ(readBytes(path), before);
    // The failed save keeps all 21 events in memory, so a later save can retry.
    EXPECT_EQ(list.getCount(), 21);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    list.save();
    // Without the limit, the retry writes all 21 × 273 = 5733 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 21u * 273);
}

// Bytes 0x80-0x9F are read as Windows-1252 ("curly quotes"): an open and a
// save give the file back byte for byte; only what no byte holds becomes '?'.
TEST_F(EventsFile, Windows1252DescriptionsSurviveAnOpenAndSave)
{
    const std::string original = record(1.0, 2.0, "\x93" "Dolor\x94 \x80 \x85 \x8A\x9F \x81", 1);
    writeBytes(path, original);
    {
        TRawFileHolterEventList list(nullptr, path, 0);
        // The test expects 0x81 to read as U+0081 and to be written back as the same byte.
        EXPECT_EQ(list.getEvent(0)->description, "\u201CDolor\u201D \u20AC \u2026 \u0160\u0178 \u0081");
        list.save();
    }
    EXPECT_EQ(readBytes(path), original);

    TRawFileHolterEventList list(nullptr, path, 0);
    list.getEvent(0)->setDescription("\u2713 \u201C");
    list.save();
    // U+2713 has no single-byte form and becomes '?', U+201C goes back to 0x93, and the field then
    // ends with NUL.
    EXPECT_EQ(readBytes(path).substr(16, 4), std::string("? \x93\0", 4));
}

// Which events the file holds as they are: those read and those saved; an
// event added, changed or refused by the disk is held, and an event like a
// held one is found, never one like a stored one.
TEST_F(EventsFile, TellsTheEventsTheFileDoesNotHoldYet)
{
    // A standalone event outside any list, used only as a value to copy from or search for.
    auto event = [](double start, const char* text) {
        THolterEvent e(0, nullptr);
        e.start = start;
        e.length = 10;
        e.setDescription(text);
        return e;
    };
    // Copies only start, length and description, so inReport keeps the new event's default.
    auto add = [](THolterEventList& list, const THolterEvent& like) {
        THolterEvent* e = list.addEvent();
        e->start = like.start;
        e->length = like.length;
        e->description = like.description;
    };
    {
        TRawFileHolterEventList list(nullptr, path, 1);
        add(list, event(60, "Mareo"));
        list.save();
    }
    TRawFileHolterEventList list(nullptr, path, 0);
    EXPECT_EQ(list.storedFlags(), std::vector<bool>{true});
    add(list, event(120, "Dolor"));
    add(list, event(60, "Mareo")); // like the stored one, but a second
    {
        // 16 bytes cannot hold one 273-byte record, so the save fails and both added events stay
        // unstored.
        FileSizeLimit full(16);
        EXPECT_THROW(list.save(), holter::FileError);
    }
    EXPECT_EQ(list.storedFlags(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(list.findHeld(event(120, "Dolor")), 1);
    // The second Mareo has the same fields as the stored event at 0, but findHeld skips events the
    // file holds and returns the unsaved copy at 2.
    EXPECT_EQ(list.findHeld(event(60, "Mareo")), 2);
    EXPECT_EQ(list.findHeld(event(120, "Dolor con sudor")), -1);

    list.save();
    EXPECT_EQ(list.storedFlags(), (std::vector<bool>{true, true, true}));
    // After a successful save nothing is held, so the same search returns -1.
    EXPECT_EQ(list.findHeld(event(120, "Dolor")), -1);
    list.getEvent(1)->inReport = false;
    // Changing a field of a saved event marks it as not stored again.
    EXPECT_EQ(list.storedFlags(), (std::vector<bool>{true, false, true}));
    list.removeEvent(0);
    // Left: the changed one, and a "Mareo" the file holds.
    EXPECT_EQ(list.storedFlags(), (std::vector<bool>{false, true}));
}
