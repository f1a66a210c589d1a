#pragma once
// The views of a study window: one table row each, and the rules that show
// and hide them. The ECG strip and the beat-data panel stand on their own,
// the other views share one area of which at most one frame is shown.
// The window only applies this state to its panels, so the rules are tested
// without widgets.
//
// A new view (doc/walks.md lists its places): what catches one left out,
// tried by leaving the place out unless marked "(read)":
// - its name in kViewEnumerators: the build stops (the static_assert below);
// - its row of viewTable (viewLayout.cpp): "viewTable: no row for View::Rr",
//   thrown by ViewLayout.* and ViewNavigation.*, and by the start-up check,
//   which stops the program (read);
// - its frame row (views/ui/studyFrames.cpp) or its picture in viewDrawers
//   (app/ui/mainIcons.cpp): the start-up check names the view
//   (StartupCheck.*, StudyFrames.*) (read); a frame row without its routes
//   does not compile, and a selection its row does not route is shown as a
//   fault naming the view
//   (StudyWindowTest.ASelectionItsFrameRowDoesNotRouteIsShownAsAFault) (read);
// - the cycle's tests: ViewNavigation.* and
//   StudyActions.TogglesCycleAndTheReportCommands (read);
// - the toggle's texts: check_catalogs; an access key taken already in the
//   "Ver" menu: ShellTest.EveryMenuEntryHasAnAccessKeyOfItsOwnInEachLanguage,
//   naming the language and both entries (read).
// Nothing catches its selections left out of
// StudyWindowTest.RoutesEachFrameEventToTheViewsThatFollowIt, nor the
// gallery and the manual.
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace holter {

// In creation order. A new view goes before Count, and its enumerator's
// name into kViewEnumerators, or the build stops.
enum class View {
    Ecg,
    Data,
    CompressedEcg,
    Classification,
    Graphics,
    Report,
    Events,
    Tables,
    Conclusion,
    Arrhythmia,
    Average,
    Hrv,
    Qt,
    Pr,
    Count, // not a view: how many there are
};
inline constexpr int kViewCount = static_cast<int>(View::Count);
// The enumerators' names, by View: how a fault names a view its table lacks.
inline constexpr const char* kViewEnumerators[] = {
    "Ecg", "Data", "CompressedEcg", "Classification", "Graphics", "Report", "Events",
    "Tables", "Conclusion", "Arrhythmia", "Average", "Hrv", "Qt", "Pr",
};
static_assert(std::size(kViewEnumerators) == kViewCount, "every View has its name in kViewEnumerators");
// "View::Tables", ...: how a fault of the build names a view.
std::string viewEnumerator(View view);

// What a view is besides its frame, which the window's frame table builds
// for the same View, and its icon, drawn by the main window under the
// action's name; start-up fails on a view either of them lacks.
struct ViewEntry {
    View view;
    const char* name;       // "ecg", ...: how the view is named from outside, compared exactly
    const char* action;     // the main window's toggle, "ShowECG", ...
    const char* caption;    // the toggle's text id
    const char* statusText; // its hint's text id
    int shortcut;           // a Qt::Key, 0 for none
    bool autoUpdate;        // stale results are recomputed once it is shown
};

// Every view once, in the order of the view menu, the tool bar and the
// cycle of the next and previous actions. Read first at start-up, when a
// view without a row, or with two, stops the program naming the view.
const std::array<ViewEntry, kViewCount>& viewTable();
// The rows, or std::logic_error naming the first view without a row (a row
// left out of the array), a view twice or a name twice.
std::array<ViewEntry, kViewCount> checkedViewRows(const std::array<ViewEntry, kViewCount>& rows);
const ViewEntry& viewEntry(View view);

// "ecg", "data", "compressedEcg", ...
std::string_view viewName(View view);
std::optional<View> viewByName(std::string_view name);
// The view of that name; std::invalid_argument names an unknown one.
View viewNamed(std::string_view name);
// Hosted by the view area: every view but the strip and the data panel.
bool isMainView(View view);

class TViewLayout {
public:
    // What the window does besides showing and hiding panels.
    struct Effects {
        bool prepareReport = false;  // letterheads, then the report anew
        bool showAverageBeat = false; // the ECG strip's selected beat to the average view
    };

    // As after binding a study: strip and data panel shown, no main view.
    TViewLayout();

    Effects showView(View view);
    // Hiding the report gives back the window it covered: the main view
    // shown before it, the strip and the data panel as they were.
    Effects hideView(View view);
    bool isViewVisible(View view) const;

    bool ecgShown() const { return ecg; }
    bool dataShown() const { return data; }
    bool viewAreaShown() const { return viewArea; }
    // Whether a main view's frame is set visible within the view area.
    bool frameShown(View view) const { return frames[static_cast<int>(view)]; }

private:
    bool ecg = true;
    bool data = true;
    bool viewArea = false;
    std::array<bool, kViewCount> frames{};
    // What the report covered, given back whichever way it is left.
    struct Covered {
        bool ecg = true;
        bool data = true;
        std::optional<View> view; // the main view shown, if any
    };
    Covered beforeReport;

    std::optional<View> shownMainView() const;
    // The report leaves: its frame goes, the strip and the data panel come
    // back as it found them.
    void leaveReport();
    Effects showInArea(View view);
};

} // namespace holter
