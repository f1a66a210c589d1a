#pragma once
// Several series of z over x drawn one behind the other in an oblique box,
// as a wire mesh or as bars, shaded from pale at the back to full colour.
#include "controls/chartFrame.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class TPlot3DGraphic : public holter::TChartFrame {
    Q_OBJECT
public:
    class IPlot3DValues {
    public:
        virtual ~IPlot3DValues() = default;
        virtual int xCount() = 0;
        virtual int yCount() = 0;
        virtual double x(int j) = 0;
        virtual double y(int i) = 0;
        virtual double z(int j, int i) = 0;
    };
    enum TGraphStyle : std::uint8_t { gsLine = 0, gsBar = 1 };
    enum TGraphInteraction : std::uint8_t { giPan = 0, giZoom = 1 };

    explicit TPlot3DGraphic(QWidget* parent = nullptr);

    void setValues(IPlot3DValues* values);
    void setInteraction(TGraphInteraction mode) { interaction_ = mode; }
    void setStyle(TGraphStyle style);
    void setXValueLimits(double min, double max);
    void setYValueLimits(double min, double max);
    void setZValueLimits(double min, double max);
    void setScaleInterval(double x, double y, double z);
    void setNumberFormat(const QString& x, const QString& y, const QString& z);
    void clear() {}
    void normalize() {}

    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    double zMin() const { return zMin_; }
    double zMax() const { return zMax_; }
    const holter::TChartLayout& areas() const { return areas_; }

protected:
    void draw() override;
    void graphicResized() override;
    void paintBoxMouseDown(QMouseEvent* event) override;
    void paintBoxMouseMove(QMouseEvent* event) override;
    void paintBoxMouseUp(QMouseEvent* event) override;

private:
    bool drawable() const;
    void drawBackground(holter::GdiCanvas& c);
    void drawGraphLineStyle(holter::GdiCanvas& c);
    void drawGraphBarStyle(holter::GdiCanvas& c);

    IPlot3DValues* values_ = nullptr;
    double xMin_ = -1, yMin_ = -1;
    double xMax_ = 1, yMax_ = 1;
    double zMin_ = -1, zMax_ = 1;
    double xInterval_ = 1.0, yInterval_ = 1.0, zInterval_ = 1.0;
    QString xFormat_ = QStringLiteral("0.0"), yFormat_ = QStringLiteral("0.0"),
            zFormat_ = QStringLiteral("0.0");
    holter::TChartDrag drag_;
    TGraphInteraction interaction_ = giPan;
    TGraphStyle style_ = gsLine;
    holter::TChartLayout areas_;
};

namespace holter {

constexpr int kPlot3DDepth = 200;

// The box needs a plot area wider and taller than the depth.
bool plot3DBoxFits(const TChartArea& plot);
// Depth offset [i x 200 / n] of series i of n.
int plot3DSeriesOffset(int i, int n);
// Colour of series i of n: from the pale tint (C + 180 below 60, else 240)
// toward color.
std::uint32_t plot3DSeriesColor(std::uint32_t color, int i, int n);

} // namespace holter
