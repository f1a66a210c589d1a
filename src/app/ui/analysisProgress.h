#pragma once
// The results update of a study behind the main window's progress panel:
// the panel centred, raised and painted at once, the hour-glass, one run of
// the study's analyses feeding the panel's bar. The run handles no events:
// the user cannot act meanwhile, and the bar is painted as it moves.
#include "analysis/holterAnalyzer.h"

#include <chrono>
#include <functional>
#include <utility>

class QFrame;
class QProgressBar;
class QWidget;
class THolterStudy;

// The bar is painted at the start and then at most once per
// REPAINT_INTERVAL: a pass reports every thousand beats, and a synchronous
// repaint each time costs more than a short pass itself.
class TAnalysisProgress : public IHolterAnalyzerObserver {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds REPAINT_INTERVAL{100};

    explicit TAnalysisProgress(QProgressBar* bar, std::function<Clock::time_point()> now = Clock::now)
        : bar(bar), now(std::move(now))
    {
    }
    void analysisStarted(int beatCount) override;
    void analysisProgress(int beatsPassed) override;
    void analysisFinished() override {}

private:
    QProgressBar* bar;
    std::function<Clock::time_point()> now;
    Clock::time_point painted{};
};

namespace holter {

// Recomputes every time it is called. The panel is hidden and the cursor
// restored on every exit; an error of the run passes on with the results
// left stale.
void updateStudyResults(QWidget& mainWindow, QFrame& panel, QProgressBar& bar, THolterStudy& study);

} // namespace holter
