#pragma once
// One kind of recorder link, as "adquisition/source" names it: where the
// source settings offer it and what they store, how a new study reaches its
// recording, how its recorder is erased and its patient marks read. Each
// kind is one file (usbRecorderKind.cpp ...) and one entry of the factory
// (recorderKinds.cpp). A stored text that no kind claims, the empty one
// included, makes the kind of no link, which reaches no recorder.
#include "recorders/recorderDevices.h"
#include "recorders/source.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>

// A recorder reached for its erase: the device open, the card found, the
// port claimed, until the object goes.
class IRecorderEraser {
public:
    virtual ~IRecorderEraser() = default;
    // True once the recorder confirmed it (the card: its file is gone).
    virtual bool erase() = 0;
};

// A recorder reached for the patient's event marks, until the object goes.
class IRecorderMarks {
public:
    virtual ~IRecorderMarks() = default;
    // How many times readEvents may write.
    virtual int getEventCapacity() = 0;
    // The marks in seconds from the recording start, in table order; their
    // number, or -1 when the table could not be read.
    virtual int readEvents(double* times) = 0;
};

// The source settings' radio buttons; a parallel port names its port-list
// item too. A new button goes before Count, and its name into
// kRecorderButtonNames, or the build stops. What catches the other places of
// a kind on a new button left out (doc/walks.md lists them), tried by
// leaving the place out unless marked "(read)":
// - its case in TFormSourceConfig::buttonOf: a -Wswitch warning, which make
//   test's build makes an error, and the dialog is not made ("no radio
//   button for the recorder choice Bluetooth"), so every LinkTest fails;
// - its kind's maker in recorderKinds.cpp:
//   LinkTest.EveryChoiceOfTheSettingHasItsKind, naming the button, and
//   RecorderKind.EachStoredTextMakesItsKind by the kind's row;
// - the caption's translations: check_catalogs (read).
// Nothing catches the table test's row itself, nor the manual's picture of
// the source settings.
enum class TRecorderButton { None, UsbPort, MemoryCard, ParallelPort, Count };
inline constexpr const char* kRecorderButtonNames[] = {"None", "UsbPort", "MemoryCard", "ParallelPort"};
static_assert(std::size(kRecorderButtonNames) == static_cast<std::size_t>(TRecorderButton::Count),
              "every TRecorderButton has its name in kRecorderButtonNames");
// Every button, None and Count aside, in the enum's order.
inline constexpr auto kRecorderButtons = [] {
    std::array<TRecorderButton, static_cast<std::size_t>(TRecorderButton::Count) - 1> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = static_cast<TRecorderButton>(i + 1);
    return buttons;
}();
// "UsbPort", ...: how a fault names a button.
constexpr const char* recorderButtonName(TRecorderButton button)
{
    const auto i = static_cast<std::size_t>(button);
    return i < std::size(kRecorderButtonNames) ? kRecorderButtonNames[i] : "Count";
}
struct TRecorderChoice {
    TRecorderButton button = TRecorderButton::None;
    int portItem = -1;
    bool operator==(const TRecorderChoice&) const = default;
};

class IRecorderKind {
public:
    virtual ~IRecorderKind() = default;

    // The text the source settings store for it: "USB", "Memory card",
    // "LPT1", "LPT2"; "" for no link.
    virtual const char* storedValue() const = 0;
    virtual TRecorderChoice settingChoice() const = 0;
    // The recording comes on a card the user inserts: its header is read
    // before the study data and no one is asked to connect a recorder.
    virtual bool insertsCard() const { return false; }
    // The recording as a source. Reaching the recorder throws its message
    // when it cannot; no link throws "El origen de grabación definido no es
    // válido".
    virtual std::unique_ptr<TSource> openSource(const RecorderDeviceSettings& devices) const = 0;
    // Throws as reaching the recorder does; null: nothing to erase over it.
    virtual std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings& devices) const = 0;
    // Whether the recorder keeps the patient's marks; only then does
    // reachForMarks give them (and throw as reaching the recorder does).
    virtual bool keepsPatientMarks() const { return false; }
    virtual std::unique_ptr<IRecorderMarks> reachForMarks(const RecorderDeviceSettings& devices) const;
};

// The kind of a stored text, compared without regard to case; never null.
std::unique_ptr<IRecorderKind> makeRecorderKind(std::string_view stored);
// The kind offered at a choice of the source settings; no link when none is.
std::unique_ptr<IRecorderKind> recorderKindChosen(const TRecorderChoice& choice);

