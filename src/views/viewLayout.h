#pragma once
// The views of a study window by name and the rules that show and hide them:
// the ECG strip and the beat-data panel stand on their own, the twelve main
// views share one area of which at most one frame is shown. The window only
// applies this state to its panels, so the rules are tested without widgets.
#include <array>
#include <optional>
#include <string_view>

namespace holter {

// In creation order.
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
};
inline constexpr int kViewCount = 14;

// "ecg", "data", "compressedEcg", ... compared exactly.
std::string_view viewName(View view);
std::optional<View> viewByName(std::string_view name);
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

    Effects showView(std::string_view name);
    void hideView(std::string_view name);
    bool isViewVisible(std::string_view name) const;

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
};

} // namespace holter
