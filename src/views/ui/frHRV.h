#pragma once
// The "hrv" view: seven whole-recording measures beside one of four panes
// (time-domain table and charts, frequency-domain table and charts). A
// click in a trend moves the strip; a double-click undoes its zoom.
#include "views/ui/studyFrame.h"

#include "model/holterStudy.h"

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QStackedLayout;
class QTableWidget;
class THistogramGraphic;
class TPlot3DGraphic;
class TPlotGraphic;
class TTrendGraphic;
class TChartPage;
class TFrameHRV;
class TTrendGraphicValues;
class THistogramGraphicValues;
class TLorenzPlotGraphicValues;
class TPSDPlotGraphicValues;
class TPSDPlot3DGraphicValues;
namespace holter {
struct TResultChart;
}

class TFrameHRV : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameHRV(QWidget* owner);
    ~TFrameHRV() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;

    void updateGraphicsTime();
    void fillTableTime();
    void updateGraphicsFreq();
    void fillTableFreq();
    void btTableTimeClick();
    void btGraphicsTimeClick();
    void btTableFreqClick();
    void btGraphicsFreqClick();
    void trendSelectTime(QObject* sender);
    void trendDblClick(QObject* sender);

    THolterStudy* study = nullptr;
    double recordingStart = 0.0;

    THistogramGraphic* histogramNN = nullptr;
    THistogramGraphic* histogramNNDiff = nullptr;
    TPlotGraphic* plotLorenz = nullptr;
    TTrendGraphic* trendSDNN = nullptr;
    TTrendGraphic* trendRMSSD = nullptr;
    TTrendGraphic* trendPNN50 = nullptr;
    TTrendGraphic* trendAVGNN5 = nullptr;
    TTrendGraphic* trendSDNN5 = nullptr;
    TPlotGraphic* plotPSD = nullptr;
    TPlotGraphic* plotPSDAwake = nullptr;
    TPlotGraphic* plotPSDAsleep = nullptr;
    TTrendGraphic* trendVLFPower = nullptr;
    TTrendGraphic* trendLFPower = nullptr;
    TTrendGraphic* trendHFPower = nullptr;
    TPlot3DGraphic* plot3DPSD = nullptr;

    std::array<QLabel*, 7> summary{}; // lbSDNN .. lbTINN_INDEX
    QAbstractButton* btTableTime = nullptr;
    QAbstractButton* btGraphicsTime = nullptr;
    QAbstractButton* btTableFreq = nullptr;
    QAbstractButton* btGraphicsFreq = nullptr;
    QTableWidget* tableTime = nullptr;
    QTableWidget* tableFreq = nullptr;
    TChartPage* scrollBoxTime = nullptr;
    TChartPage* scrollBoxFreq = nullptr;

private:
    void createCharts();
    TTrendGraphic* makeTrend(TChartPage* page, int left, int top, int margin, int height,
                             const holter::TResultChart& chart, const char* title);
    TPlotGraphic* makePSDPlot(int top, const holter::TResultChart& chart, const char* title);
    void showOnly(QWidget* shown);
    void shadeRows(QTableWidget& table);
    void fitFreqAxes();

    QStackedLayout* panes = nullptr;
    QButtonGroup* buttons = nullptr;
    std::vector<std::unique_ptr<TTrendGraphicValues>> trendValues;
    std::vector<std::unique_ptr<THistogramGraphicValues>> histogramValues;
    std::vector<std::unique_ptr<TLorenzPlotGraphicValues>> lorenzValues;
    std::vector<std::unique_ptr<TPSDPlotGraphicValues>> psdValues;
    std::vector<std::unique_ptr<TPSDPlot3DGraphicValues>> psd3DValues;
    // Tops last given to the 2-D spectra, the 3-D plot and the VLF, LF and
    // HF trends: a refresh that does not move them keeps the user's zoom.
    std::array<double, 5> freqAxisTops{};
};
