#pragma once
// The results update of a study behind the main window's progress panel:
// the panel centred, raised and painted at once, the hour-glass, one run of
// the study's analyses feeding the panel's bar. The run handles no events:
// the user cannot act meanwhile, and the bar is painted as it moves.
#include "analysis/holterAnalyzer.h"

class QFrame;
class QProgressBar;
class QWidget;
class THolterStudy;

class TAnalysisProgress : public IHolterAnalyzerObserver {
public:
    explicit TAnalysisProgress(QProgressBar* bar) : bar(bar) {}
    void analysisStarted(int beatCount) override;
    void analysisProgress(int beatsPassed) override;
    void analysisFinished() override {}

private:
    QProgressBar* bar;
};

namespace holter {

// Recomputes every time it is called. The panel is hidden and the cursor
// restored on every exit; an error of the run passes on with the results
// left stale.
void updateStudyResults(QWidget& mainWindow, QFrame& panel, QProgressBar& bar, THolterStudy& study);

} // namespace holter
