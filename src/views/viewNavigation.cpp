#include "views/viewNavigation.h"

namespace holter {

const std::vector<View>& viewCycle()
{
    static const std::vector<View> cycle = [] {
        std::vector<View> out;
        for (const ViewEntry& e : viewTable())
            if (isMainView(e.view) && e.view != View::Report)
                out.push_back(e.view);
        return out;
    }();
    return cycle;
}

namespace {

int firstVisible(const std::function<bool(View)>& isVisible)
{
    const auto& cycle = viewCycle();
    for (size_t i = 0; i < cycle.size(); ++i)
        if (isVisible(cycle[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace

ViewStep nextView(const std::function<bool(View)>& isVisible)
{
    const auto& cycle = viewCycle();
    const int i = firstVisible(isVisible);
    if (i < 0)
        return {true, cycle.front()};
    if (i == static_cast<int>(cycle.size()) - 1)
        return {false, cycle.back()};
    return {true, cycle[static_cast<size_t>(i) + 1]};
}

ViewStep previousView(const std::function<bool(View)>& isVisible)
{
    const auto& cycle = viewCycle();
    const int i = firstVisible(isVisible);
    if (i < 0)
        return {true, cycle.back()};
    if (i == 0)
        return {false, cycle.front()};
    return {true, cycle[static_cast<size_t>(i) - 1]};
}

} // namespace holter
