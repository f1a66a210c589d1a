#include "app/ui/analysisProgress.h"

#include "analysis/holterStudyResults.h"
#include "model/holterStudy.h"
#include "platform/ui/waitCursor.h"

#include <QFrame>
#include <QProgressBar>
#include <QWidget>

void TAnalysisProgress::analysisStarted(int beatCount)
{
    bar->setRange(0, beatCount > 0 ? beatCount : 0);
    bar->setValue(0);
    bar->repaint();
    painted = now();
}

void TAnalysisProgress::analysisProgress(int beatsPassed)
{
    if (beatsPassed > bar->maximum())
        return;
    // setValue itself repaints at once when the bar visibly moves, so it
    // waits for the interval too.
    const Clock::time_point t = now();
    if (t - painted < REPAINT_INTERVAL)
        return;
    bar->setValue(beatsPassed);
    bar->repaint();
    painted = t;
}

namespace holter {

namespace {

class ShownPanel {
public:
    ShownPanel(QWidget& window, QFrame& panel) : panel(panel)
    {
        const QSize outer = window.frameGeometry().size();
        panel.move((outer.width() - panel.width()) / 2, (outer.height() - panel.height()) / 2);
        panel.show();
        panel.raise();
        panel.repaint();
    }
    ~ShownPanel() { panel.hide(); }
    ShownPanel(const ShownPanel&) = delete;
    ShownPanel& operator=(const ShownPanel&) = delete;

private:
    QFrame& panel;
};

} // namespace

void updateStudyResults(QWidget& mainWindow, QFrame& panel, QProgressBar& bar, THolterStudy& study)
{
    TAnalysisProgress progress(&bar);
    WaitCursor wait;
    ShownPanel shown(mainWindow, panel);
    holter::updateResults(study, &progress);
}

} // namespace holter
