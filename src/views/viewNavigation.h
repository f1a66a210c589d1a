#pragma once
// The view actions of the main window: which view each toggles, which
// recompute stale results before they show, and the cycle of the main views
// that the next and previous actions walk.
#include <array>
#include <functional>
#include <string>

namespace holter {

struct ViewActionSpec {
    const char* action; // "ShowECG", ...
    const char* view;   // "ecg", ...
    bool autoUpdate;    // stale results are recomputed once it is shown
};

// The fourteen toggles in menu order.
const std::array<ViewActionSpec, 14>& viewActionSpecs();

// The eleven main views of the cycle, in order ("compressedEcg" .. "qt").
const std::array<const char*, 11>& viewCycle();

struct ViewStep {
    bool show = true; // else hide
    std::string view;
    bool operator==(const ViewStep&) const = default;
};

// The first visible view of the cycle decides: the next one is shown, or,
// past the last, that view is hidden and no main view stays. With none of
// them visible (none at all, or the report) the first is shown.
ViewStep nextView(const std::function<bool(const std::string&)>& isVisible);
// The same backwards.
ViewStep previousView(const std::function<bool(const std::string&)>& isVisible);

} // namespace holter
