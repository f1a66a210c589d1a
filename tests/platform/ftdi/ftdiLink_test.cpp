#include "platform/ftdi/ftdiLink.h"

#include "platform/fakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace holter::ftdi;

TEST(UsbIdTest, ReadsHexPairsAndRefusesAnythingElse)
{
    EXPECT_EQ(parseUsbId("")->vendor, 0);
    const auto id = parseUsbId("0403:6001");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->vendor, 0x0403);
    EXPECT_EQ(id->product, 0x6001);
    EXPECT_EQ(parseUsbId("ABcd:00ff")->vendor, 0xABCD);
    for (const char* bad : {"0403", "0403:600", "0403-6001", "0403:6001 ", "x403:6001", "+403:6001", "04036001:"})
        EXPECT_FALSE(parseUsbId(bad)) << bad;
}

namespace {

// Slices of a transfer: each call hands on the next piece (or fails).
struct Slices {
    std::vector<std::string> pieces; // "!" fails
    size_t next = 0;
    int calls = 0;
    int operator()(uint8_t* buffer, int n)
    {
        ++calls;
        if (next >= pieces.size())
            return 0;
        const std::string piece = pieces[next++];
        if (piece == "!")
            return -7;
        EXPECT_LE(static_cast<int>(piece.size()), n);
        std::copy(piece.begin(), piece.end(), buffer);
        return static_cast<int>(piece.size());
    }
};

} // namespace

TEST(ReadWithDeadlineTest, GathersSlicesUntilFullDeadlineAbortOrFailure)
{
    holter::TFakeClock clock;
    holter::ScopedClock scoped(clock);
    std::atomic<bool> aborted{false};
    uint8_t buffer[8] = {};
    uint32_t received = 99;

    // Pieces and empty slices add up to the whole read.
    Slices full{{"ab", "", "cde", "", "", "fgh"}};
    EXPECT_EQ(readWithDeadline(std::ref(full), buffer, 8, 5000, aborted, received), kOk);
    EXPECT_EQ(received, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "abcdefgh");
    EXPECT_EQ(clock.milliseconds(), 3); // one pause per empty slice

    // Silence after a piece: the deadline ends it with what came.
    Slices partial{{"xy"}};
    const int64_t start = clock.milliseconds();
    EXPECT_EQ(readWithDeadline(std::ref(partial), buffer, 8, 5000, aborted, received), kOk);
    EXPECT_EQ(received, 2u);
    EXPECT_EQ(clock.milliseconds() - start, 5000);

    // A failing slice gives its status.
    Slices failing{{"a", "!"}};
    EXPECT_EQ(readWithDeadline(std::ref(failing), buffer, 8, 5000, aborted, received), -7);

    // An abort raised during the wait ends it at the next slice.
    Slices silent;
    const int sleepsBefore = clock.sleepCount();
    clock.onSleep = [&](int) {
        if (clock.sleepCount() - sleepsBefore == 20)
            aborted = true;
    };
    EXPECT_EQ(readWithDeadline(std::ref(silent), buffer, 8, 5000, aborted, received), kOk);
    EXPECT_EQ(received, 0u);
    EXPECT_LT(clock.sleepCount() - sleepsBefore, 25);
    // Once raised, a read returns without asking at all.
    silent.calls = 0;
    EXPECT_EQ(readWithDeadline(std::ref(silent), buffer, 8, 5000, aborted, received), kOk);
    EXPECT_EQ(silent.calls, 0);
}
