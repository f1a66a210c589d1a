#pragma once
// X-y chart of points, a line or bars with fixed grid intervals; dragging
// outside the plot area pans or zooms.
#include "controls/chartFrame.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class TPlotGraphic : public holter::TChartFrame {
    Q_OBJECT
public:
    class IPlotValues {
    public:
        virtual ~IPlotValues() = default;
        virtual int count() = 0;
        virtual double x(int i) = 0;
        virtual double y(int i) = 0;
    };
    enum TGraphStyle : std::uint8_t { gsPoint = 0, gsLine = 1, gsBar = 2 };
    enum TGraphInteraction : std::uint8_t { giPan = 0, giZoom = 1 };

    explicit TPlotGraphic(QWidget* parent = nullptr);

    void setValues(IPlotValues* values);
    void setInteraction(TGraphInteraction mode) { interaction_ = mode; }
    void setStyle(TGraphStyle style);
    void setXValueLimits(double min, double max);
    void setYValueLimits(double min, double max);
    void setScaleInterval(double x, double y);
    void setNumberFormat(const QString& x, const QString& y);
    void clear() {}
    void normalize();

    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    const holter::TChartLayout& areas() const { return areas_; }

protected:
    void draw() override;
    void graphicResized() override;
    void paintBoxMouseDown(QMouseEvent* event) override;
    void paintBoxMouseMove(QMouseEvent* event) override;
    void paintBoxMouseUp(QMouseEvent* event) override;

private:
    bool drawBackground(holter::GdiCanvas& c);
    void drawGraphPointStyle(holter::GdiCanvas& c);
    void drawGraphWalkStyle(holter::GdiCanvas& c, bool bars);

    IPlotValues* values_ = nullptr;
    double xMin_ = -1, yMin_ = -1;
    double xMax_ = 1, yMax_ = 1;
    double xInterval_ = 1.0, yInterval_ = 1.0;
    QString xFormat_ = QStringLiteral("0.0"), yFormat_ = QStringLiteral("0.0");
    holter::TChartDrag drag_;
    TGraphInteraction interaction_ = giPan;
    TGraphStyle style_ = gsPoint;
    holter::TChartLayout areas_;
};

namespace holter {

// Label text of an axis: date-time patterns through the date-time
// formatter, the others as numbers.
QString chartAxisLabel(const QString& pattern, double value);

// Cells of the point occupancy grid over a plot area of gridWidth x
// gridHeight: cell (a, r) for a point at column offset a and r rows above
// the plot bottom; each cell once, column by column. Points off the grid
// (x = x max included) and points that are not finite are left out.
std::vector<QPoint> plotOccupiedCells(TPlotGraphic::IPlotValues& values, double xMin,
                                      double yMin, double pxX, double pxY, int gridWidth,
                                      int gridHeight);

} // namespace holter
