#include "views/viewLayout.h"

namespace holter {

namespace {

constexpr std::array<std::string_view, kViewCount> kNames = {
    "ecg",    "data",       "compressedEcg", "classification", "graphics", "report", "events",
    "tables", "conclusion", "arrhythmia",    "average",        "hrv",      "qt",     "pr",
};

// The eleven main views besides the report, in the order their frames are set.
constexpr std::array<View, 11> kAreaOrder = {
    View::CompressedEcg, View::Classification, View::Graphics, View::Events, View::Tables, View::Conclusion,
    View::Arrhythmia,    View::Average,        View::Hrv,      View::Qt,     View::Pr,
};

} // namespace

std::string_view viewName(View view)
{
    return kNames[static_cast<int>(view)];
}

std::optional<View> viewByName(std::string_view name)
{
    for (int i = 0; i < kViewCount; ++i)
        if (kNames[i] == name)
            return static_cast<View>(i);
    return std::nullopt;
}

bool isMainView(View view)
{
    return view != View::Ecg && view != View::Data;
}

TViewLayout::TViewLayout() = default;

TViewLayout::Effects TViewLayout::showView(std::string_view name)
{
    Effects effects;
    const std::optional<View> view = viewByName(name);
    if (view == View::Report) {
        ecg = false;
        data = false;
        frames[static_cast<int>(View::Report)] = true;
        effects.prepareReport = true;
    } else {
        // Any other name, the strip and the data panel included, leaves the
        // report frame hidden.
        frames[static_cast<int>(View::Report)] = false;
    }
    if (view == View::Ecg) {
        ecg = true;
        return effects;
    }
    if (view == View::Data) {
        data = true;
        return effects;
    }
    // An unknown name leaves the area shown and empty.
    viewArea = true;
    for (View v : kAreaOrder) {
        frames[static_cast<int>(v)] = view == v;
        if (v == View::Average && view == v)
            effects.showAverageBeat = true;
    }
    return effects;
}

void TViewLayout::hideView(std::string_view name)
{
    const std::optional<View> view = viewByName(name);
    if (!view)
        return;
    switch (*view) {
    case View::Ecg:
        ecg = false;
        break;
    case View::Data:
        data = false;
        break;
    case View::Report:
        viewArea = false;
        ecg = true;
        break;
    default:
        // Whichever main view is named, the one shown goes.
        viewArea = false;
        break;
    }
}

bool TViewLayout::isViewVisible(std::string_view name) const
{
    const std::optional<View> view = viewByName(name);
    if (!view)
        return false;
    if (*view == View::Ecg)
        return ecg;
    if (*view == View::Data)
        return data;
    return viewArea && frames[static_cast<int>(*view)];
}

} // namespace holter
