#pragma once
// The "qt" view: per channel a QT (QTc) against RR plot and a QT (QTc)
// trend, and a trend of the normal RR, on two pages. A click in a trend
// moves the strip; a double-click undoes its zoom.
#include "views/ui/studyFrame.h"

#include "model/holterStudy.h"

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QStackedLayout;
class TChartPage;
class TPlotGraphic;
class TTrend;
class TTrendGraphic;
class TTrendGraphicValues;
class TQTvsRRPlotGraphicValues;
class TQTcvsRRPlotGraphicValues;
class TFrameQT;
namespace holter {
struct TResultChart;
}

class TFrameQT : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameQT(QWidget* owner);
    ~TFrameQT() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;

    void btGraphicsQTClick();
    void btGraphicsQTcClick();
    void trendSelectTime(QObject* sender);
    void trendDblClick(QObject* sender);

    THolterStudy* study = nullptr;
    double recordingStart = 0.0;
    std::array<TTrendGraphic*, 4> trendQT{};
    std::array<TTrendGraphic*, 4> trendQTc{};
    TTrendGraphic* trendRRQT = nullptr;
    TTrendGraphic* trendRRQTc = nullptr;
    std::array<TPlotGraphic*, 4> plotQT{};
    std::array<TPlotGraphic*, 4> plotQTc{};

    QAbstractButton* btGraphicsQT = nullptr;
    QAbstractButton* btGraphicsQTc = nullptr;
    TChartPage* scrollBoxQT = nullptr;
    TChartPage* scrollBoxQTc = nullptr;

private:
    TPlotGraphic* makePlot(TChartPage* page, int c, const holter::TResultChart& chart, const QString& title);
    TTrendGraphic* makeTrend(TChartPage* page, int top, const holter::TResultChart& chart, const QString& title);
    void bindTrend(TTrendGraphic* t, const TTrend* series);

    QStackedLayout* pages = nullptr;
    QButtonGroup* buttons = nullptr;
    std::vector<std::unique_ptr<TTrendGraphicValues>> trendValues;
    std::vector<std::unique_ptr<TQTvsRRPlotGraphicValues>> qtValues;
    std::vector<std::unique_ptr<TQTcvsRRPlotGraphicValues>> qtcValues;
};
