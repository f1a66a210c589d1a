#pragma once
// The cycle of the main views that the next and previous actions walk: the
// view table's main views but the report, in its order.
#include "views/viewLayout.h"

#include <functional>
#include <vector>

namespace holter {

const std::vector<View>& viewCycle();

struct ViewStep {
    bool show = true; // else hide
    View view = View::CompressedEcg;
    bool operator==(const ViewStep&) const = default;
};

// The first visible view of the cycle decides: the next one is shown, or,
// past the last, that view is hidden and no main view stays. With none of
// them visible (none at all, or the report) the first is shown.
ViewStep nextView(const std::function<bool(View)>& isVisible);
// The same backwards.
ViewStep previousView(const std::function<bool(View)>& isVisible);

} // namespace holter
