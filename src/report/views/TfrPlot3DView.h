#pragma once
// An oblique 3-D wire frame on a report page (the hourly spectra): series one
// behind the other, 40 mm of depth across and down, over three scales.
#include "report/views/TfrTrendView.h"

#include <vector>

namespace holter::rpt {

class TfrPlot3DView : public TfrCustomGraphicView {
public:
    QString className() const override { return QStringLiteral("TfrPlot3DView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrPlot3DView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    // nx points per series, ny series; z of point j of series i at
    // z[i * nx + j]. nx <= 0 (or null arrays) empties the view.
    void setValues(int nx, int ny, const double* xs, const double* ys, const double* zs);
    void setStyle(std::uint8_t style) { style_ = style; }
    void setXValueLimits(double min, double max) { xMin_ = min; xMax_ = max; }
    void setYValueLimits(double min, double max) { yMin_ = min; yMax_ = max; }
    void setZValueLimits(double min, double max) { zMin_ = min; zMax_ = max; }
    void setScaleInterval(double xInterval, double yInterval, double zInterval)
    {
        xInterval_ = xInterval;
        yInterval_ = yInterval;
        zInterval_ = zInterval;
    }
    void setNumberFormat(const QString& xFormat, const QString& yFormat, const QString& zFormat)
    {
        xFormat_ = xFormat;
        yFormat_ = yFormat;
        zFormat_ = zFormat;
    }
    void setTitle(const QString& title) { title_ = title; }

    int pointCount() const { return nx_; }
    int seriesCount() const { return ny_; }
    const std::vector<double>& zValues() const { return z_; }
    double zMax() const { return zMax_; }
    double zInterval() const { return zInterval_; }
    const QString& title() const { return title_; }
    std::uint8_t style() const { return style_; }
    const TViewAxes& axes() const { return axes_; }
    // Depth offsets of the last drawing, pixels across and up.
    int depthX() const { return depthX_; }
    int depthY() const { return depthY_; }

    std::uint32_t color_ = 0;

private:
    bool drawBackground(GdiCanvas& canvas);
    void drawSeries(GdiCanvas& canvas);

    int nx_ = 0, ny_ = 0;
    std::vector<double> x_, y_, z_;
    double xMin_ = -1.0, xMax_ = 1.0, yMin_ = -1.0, yMax_ = 1.0, zMin_ = -1.0, zMax_ = 1.0;
    double xInterval_ = 1.0, yInterval_ = 1.0, zInterval_ = 1.0;
    QString xFormat_ = QStringLiteral("0.0"), yFormat_ = QStringLiteral("0.0"), zFormat_ = QStringLiteral("0.0");
    QString title_;
    std::uint8_t style_ = 0;
    TViewAxes axes_;
    int depthX_ = 0, depthY_ = 0;
};

} // namespace holter::rpt
