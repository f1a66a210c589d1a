#include "app/viewNavigation.h"

namespace holter {

const std::array<ViewActionSpec, 14>& viewActionSpecs()
{
    static const std::array<ViewActionSpec, 14> specs = {{
        {"ShowECG", "ecg", false},
        {"ShowData", "data", false},
        {"ShowCompressedECG", "compressedEcg", false},
        {"ShowClassification", "classification", false},
        {"ShowArrhythmia", "arrhythmia", true},
        {"ShowAverage", "average", true},
        {"ShowGraphics", "graphics", true},
        {"ShowTables", "tables", true},
        {"ShowEvents", "events", false},
        {"ShowConclusion", "conclusion", false},
        {"ShowPR", "pr", true},
        {"ShowHRV", "hrv", true},
        {"ShowQT", "qt", true},
        {"ShowReport", "report", false},
    }};
    return specs;
}

const std::array<const char*, 11>& viewCycle()
{
    static const std::array<const char*, 11> cycle = {
        "compressedEcg", "classification", "arrhythmia", "average", "graphics", "tables",
        "events",        "conclusion",     "pr",         "hrv",     "qt",
    };
    return cycle;
}

namespace {

int firstVisible(const std::function<bool(const std::string&)>& isVisible)
{
    const auto& cycle = viewCycle();
    for (size_t i = 0; i < cycle.size(); ++i)
        if (isVisible(cycle[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace

ViewStep nextView(const std::function<bool(const std::string&)>& isVisible)
{
    const auto& cycle = viewCycle();
    const int i = firstVisible(isVisible);
    if (i < 0)
        return {true, cycle.front()};
    if (i == static_cast<int>(cycle.size()) - 1)
        return {false, cycle.back()};
    return {true, cycle[static_cast<size_t>(i) + 1]};
}

ViewStep previousView(const std::function<bool(const std::string&)>& isVisible)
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
