#pragma once
// The recorder link stored under "adquisition/source". Every reader compares
// the stored text without regard to case; the empty text means no link is
// configured, any other unknown text is no link either.
#include <string>
#include <string_view>

class THolterDatabase;

enum class TRecorderLink { None, Usb, MemoryCard, Lpt1, Lpt2, Other };

inline constexpr const char* kRecorderLinkKey = "adquisition/source";

TRecorderLink classifyRecorderLink(std::string_view stored);
// The stored link of a database.
TRecorderLink storedRecorderLink(THolterDatabase& db);
// The text written for a link: "USB", "Memory card", "LPT1", "LPT2"; "" for
// None and Other.
const char* recorderLinkValue(TRecorderLink link);
