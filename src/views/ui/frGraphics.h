#pragma once
// The "graphics" view: heart rate, RR, ectopy and ST histograms in a narrow
// column, their trends on a wall-clock axis in the wide one. A click in a
// trend moves the strip there; a double-click undoes its zoom.
#include "views/ui/studyFrame.h"

#include "model/holterStudy.h"

#include <array>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class THistogramGraphic;
class TTrendGraphic;
class TTrend;
class TTrendGraphicValues;
class THistogramGraphicValues;
class TFrameGraphics;
namespace holter {
struct TResultChart;
}

class TFrameGraphics : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameGraphics(QWidget* owner);
    ~TFrameGraphics() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;

    THolterStudy* study = nullptr;
    double recordingStart = 0.0;
    TTrendGraphic* trendHeartRate = nullptr;
    THistogramGraphic* histogramRR = nullptr;
    TTrendGraphic* trendRRAverage = nullptr;
    TTrendGraphic* trendVentricular = nullptr;
    TTrendGraphic* trendSupraventricular = nullptr;
    std::array<THistogramGraphic*, 4> histogramST{};
    std::array<TTrendGraphic*, 4> trendST{};

    QScrollArea* panelHistograms = nullptr;
    QScrollArea* panelTrends = nullptr;

    void trendSelectTime(QObject* sender);
    void trendDblClick(QObject* sender);

private:
    void createHeartRateTrend();
    void createRRHistogram();
    void createRRAverageTrend();
    void createVentricularTrend();
    void createSupraventricularTrend();
    void createSTHistogram(int c);
    void createSTTrend(int c);
    // The value ranges of the charts that follow their values: the ectopy
    // per minute and the channel's ST levels.
    void fitEctopyCharts();
    void fitSTCharts(int c);
    void fitTrend(TTrendGraphic* trend, const holter::TResultChart& chart, int channel);
    // A chart of its result's definition; channel -1 for a result of the
    // whole recording.
    TTrendGraphic* makeTrend(const holter::TResultChart& chart, int channel, const QString& title);
    THistogramGraphic* makeHistogram(const holter::TResultChart& chart, int channel, const QString& title);
    const TTrend* series(const holter::TResultChart& chart, int channel) const;

    QVBoxLayout* histogramLayout = nullptr;
    QVBoxLayout* trendLayout = nullptr;
    int hours = 0;
    std::vector<std::unique_ptr<TTrendGraphicValues>> trendValues;
    std::vector<std::unique_ptr<THistogramGraphicValues>> histogramValues;
};
