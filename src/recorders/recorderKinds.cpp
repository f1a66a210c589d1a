#include "recorders/recorderKind.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"

#include <functional>

// Each defined in its kind's file.
std::unique_ptr<IRecorderKind> makeUsbRecorderKind();
std::unique_ptr<IRecorderKind> makeMemoryCardRecorderKind();
std::unique_ptr<IRecorderKind> makeLptRecorderKind(const char* portName, int portItem);

namespace {

// The kinds by the lower-case text every reader recognises.
struct KindEntry {
    const char* name;
    std::function<std::unique_ptr<IRecorderKind>()> make;
};

const KindEntry kKinds[] = {
    {"usb", makeUsbRecorderKind},
    {"memory card", makeMemoryCardRecorderKind},
    {"lpt1", [] { return makeLptRecorderKind("LPT1", 0); }},
    {"lpt2", [] { return makeLptRecorderKind("LPT2", 1); }},
};

// Nothing configured, or a text no kind claims.
class TNoRecorderKind : public IRecorderKind {
public:
    const char* storedValue() const override { return ""; }
    TRecorderChoice settingChoice() const override { return {}; }
    std::unique_ptr<TSource> openSource(const RecorderDeviceSettings&) const override
    {
        throw holter::HolterError(holter::i18n::tr("El origen de grabación definido no es válido"));
    }
    std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings&) const override { return nullptr; }
};

} // namespace

std::unique_ptr<IRecorderMarks> IRecorderKind::reachForMarks(const RecorderDeviceSettings&) const
{
    return nullptr;
}

std::unique_ptr<IRecorderKind> makeRecorderKind(std::string_view stored)
{
    for (const KindEntry& entry : kKinds) {
        if (holter::text::equalsNoCase(stored, entry.name))
            return entry.make();
    }
    return std::make_unique<TNoRecorderKind>();
}

std::unique_ptr<IRecorderKind> recorderKindChosen(const TRecorderChoice& choice)
{
    for (const KindEntry& entry : kKinds) {
        std::unique_ptr<IRecorderKind> kind = entry.make();
        if (choice.button != TRecorderButton::None && kind->settingChoice() == choice)
            return kind;
    }
    return std::make_unique<TNoRecorderKind>();
}
