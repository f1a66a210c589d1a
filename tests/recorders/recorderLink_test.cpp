/*
 * Checks that stored recorder-link texts are classified without regard to case, and that each
 * written value classifies back to its own link.
 */
#include "recorders/recorderLink.h"

#include <gtest/gtest.h>

// Only case is ignored: a leading blank, a missing space or an unknown port makes the text Other,
// and only the empty text is None.
TEST(RecorderLink, StoredTextsAreRecognisedWithoutRegardToCase)
{
    const struct {
        const char* stored;
        TRecorderLink link;
    } cases[] = {
        {"", TRecorderLink::None},
        {"USB", TRecorderLink::Usb},
        {"usb", TRecorderLink::Usb},
        {"uSb", TRecorderLink::Usb},
        {"Memory card", TRecorderLink::MemoryCard},
        {"MEMORY CARD", TRecorderLink::MemoryCard},
        {"LPT1", TRecorderLink::Lpt1},
        {"lpt2", TRecorderLink::Lpt2},
        {"Memorycard", TRecorderLink::Other},
        {" USB", TRecorderLink::Other},
        {"LPT3", TRecorderLink::Other},
        {"COM1", TRecorderLink::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyRecorderLink(c.stored), c.link) << '"' << c.stored << '"';
}

TEST(RecorderLink, WrittenValuesAreRecognisedAsTheirLink)
{
    // Only the four real links round-trip; None and Other are not written values.
    for (TRecorderLink link : {TRecorderLink::Usb, TRecorderLink::MemoryCard, TRecorderLink::Lpt1, TRecorderLink::Lpt2})
        EXPECT_EQ(classifyRecorderLink(recorderLinkValue(link)), link);
    EXPECT_STREQ(recorderLinkValue(TRecorderLink::MemoryCard), "Memory card");
}
