#include "recorders/recorderLink.h"

#include "model/holterDatabase.h"
#include "platform/textcodec.h"

TRecorderLink classifyRecorderLink(std::string_view stored)
{
    using holter::text::equalsNoCase;
    if (stored.empty())
        return TRecorderLink::None;
    if (equalsNoCase(stored, "usb"))
        return TRecorderLink::Usb;
    if (equalsNoCase(stored, "memory card"))
        return TRecorderLink::MemoryCard;
    if (equalsNoCase(stored, "lpt1"))
        return TRecorderLink::Lpt1;
    if (equalsNoCase(stored, "lpt2"))
        return TRecorderLink::Lpt2;
    return TRecorderLink::Other;
}

TRecorderLink storedRecorderLink(THolterDatabase& db)
{
    return classifyRecorderLink(db.getConfig(kRecorderLinkKey));
}

const char* recorderLinkValue(TRecorderLink link)
{
    switch (link) {
    case TRecorderLink::Usb:
        return "USB";
    case TRecorderLink::MemoryCard:
        return "Memory card";
    case TRecorderLink::Lpt1:
        return "LPT1";
    case TRecorderLink::Lpt2:
        return "LPT2";
    case TRecorderLink::None:
    case TRecorderLink::Other:
        break;
    }
    return "";
}
