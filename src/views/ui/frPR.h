#pragma once
// The "pr" view: per channel a PR histogram and a per-minute PR trend. A
// click in a trend moves the strip; a double-click undoes its zoom.
#include "views/ui/studyFrame.h"

#include "model/holterStudy.h"

#include <array>
#include <memory>
#include <vector>

class THistogramGraphic;
class THistogramGraphicValues;
class TChartPage;
class TTrendGraphic;
class TTrendGraphicValues;
class TFramePR;

class TFramePR : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFramePR(QWidget* owner);
    ~TFramePR() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;

    void trendSelectTime(QObject* sender);
    void trendDblClick(QObject* sender);

    THolterStudy* study = nullptr;
    double recordingStart = 0.0;
    std::array<TTrendGraphic*, 4> trendPR{};
    std::array<THistogramGraphic*, 4> histogramPR{};
    TChartPage* scrollBox = nullptr;

private:
    std::vector<std::unique_ptr<TTrendGraphicValues>> trendValues;
    std::vector<std::unique_ptr<THistogramGraphicValues>> histogramValues;
};
