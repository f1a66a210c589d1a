/*
 * Turns a stored link text or a choice in the source settings into a recorder kind. Each lookup
 * builds the kinds of kKinds one at a time, in table order, and asks each one; it returns the
 * first that matches. When none matches it returns a kind that reaches no recorder, so the result
 * is never null.
 */
#include "recorders/recorderKind.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"

#include <functional>

// Each defined in its kind's file.
std::unique_ptr<IRecorderKind> makeUsbRecorderKind();
std::unique_ptr<IRecorderKind> makeMemoryCardRecorderKind();
// kKinds passes the port name with its port-list item: LPT1 is item 0 and LPT2 is item 1.
std::unique_ptr<IRecorderKind> makeLptRecorderKind(const char* portName, int portItem);

namespace {

// Every kind, each known by the text it stores (its storedValue()).
const std::function<std::unique_ptr<IRecorderKind>()> kKinds[] = {
    makeUsbRecorderKind,
    makeMemoryCardRecorderKind,
    [] { return makeLptRecorderKind("LPT1", 0); },
    [] { return makeLptRecorderKind("LPT2", 1); },
};

// Nothing configured, or a text no kind claims.
class TNoRecorderKind : public IRecorderKind {
public:
    const char* storedValue() const override { return ""; }
    // Button None with portItem -1, so recorderKindChosen can never return this kind through a
    // match.
    TRecorderChoice settingChoice() const override { return {}; }
    std::unique_ptr<TSource> openSource(const RecorderDeviceSettings&) const override
    {
        throw holter::HolterError(holter::i18n::tr("El origen de grabación definido no es válido"));
    }
    // No recorder to erase. Callers get null and no exception.
    std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings&) const override { return nullptr; }
};

} // namespace

// The default for kinds that keep no marks. A kind whose keepsPatientMarks is true overrides this.
std::unique_ptr<IRecorderMarks> IRecorderKind::reachForMarks(const RecorderDeviceSettings&) const
{
    return nullptr;
}

std::unique_ptr<IRecorderKind> makeRecorderKind(std::string_view stored)
{
    for (const auto& make : kKinds) {
        std::unique_ptr<IRecorderKind> kind = make();
        // The comparison ignores case, so "usb" finds the USB kind. The empty text matches nothing
        // here, because this kind is not in kKinds, so it falls through to the no-link kind.
        if (holter::text::equalsNoCase(stored, kind->storedValue()))
            return kind;
    }
    return std::make_unique<TNoRecorderKind>();
}

std::unique_ptr<IRecorderKind> recorderKindChosen(const TRecorderChoice& choice)
{
    for (const auto& make : kKinds) {
        std::unique_ptr<IRecorderKind> kind = make();
        // The choice compares both button and portItem, so the two parallel ports share a button
        // but differ only by item. A None choice is turned away before any comparison.
        if (choice.button != TRecorderButton::None && kind->settingChoice() == choice)
            return kind;
    }
    return std::make_unique<TNoRecorderKind>();
}
