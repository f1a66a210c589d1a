#pragma once
// Chart of one value over date-time as a line or bars, with zoom, pan and
// a selected point in time.
#include "controls/chartFrame.h"
#include "platform/dateTime.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class TTrendGraphic : public holter::TChartFrame {
    Q_OBJECT
public:
    class ITrendValues {
    public:
        virtual ~ITrendValues() = default;
        virtual int count() = 0;
        virtual double time(int i) = 0; // date-time, ascending with i
        virtual double value(int i) = 0;
    };
    enum TGraphStyle : std::uint8_t { gsLine = 0, gsBar = 1 };

    explicit TTrendGraphic(QWidget* parent = nullptr);

    void setValues(ITrendValues* values);
    void setStyle(TGraphStyle style);
    void setSelectedTime(double t);
    void setTimeLimits(double from, double to);
    void setValueLimits(double min, double max);
    void setScaleInterval(double time, double value);
    void setNumberFormat(const QString& format);
    void clear() {}
    void reset();
    void normalize();
    double startTime() const;
    double endTime() const;

    double selectedTime() const { return selectedTime_; }
    double selectedValue() const { return selectedValue_; }
    double timeFrom() const { return from_; }
    double timeTo() const { return to_; }
    double valueMin() const { return min_; }
    double valueMax() const { return max_; }
    double timeStep() const { return timeStep_; }
    double valueStep() const { return valueStep_; }
    TGraphStyle style() const { return style_; }
    const holter::TChartLayout& areas() const { return areas_; }

signals:
    void OnSelectTime(QObject* sender);

protected:
    void draw() override;
    void graphicResized() override;
    void paintBoxMouseDown(QMouseEvent* event) override;
    void paintBoxMouseMove(QMouseEvent* event) override;
    void paintBoxMouseUp(QMouseEvent* event) override;
    void paintBoxClick(QPoint pos) override;
    void paintBoxWheel(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void drawPaintArea(holter::GdiCanvas& c);
    void drawScales(holter::GdiCanvas& c);
    void drawTrace(holter::GdiCanvas& c);
    void drawSelection(holter::GdiCanvas& c);
    void updateCursor(QPoint pos, Qt::KeyboardModifiers modifiers);
    bool viewUsable() const;
    int column(double t) const;
    int row(double v) const;

    ITrendValues* values_ = nullptr;
    double from_ = 0, min_ = -1;
    double to_ = 0, max_ = 1;
    double limitFrom_ = 0, limitMin_ = 0;
    double limitTo_ = 0, limitMax_ = 0;
    double timeStep_ = 10.0 / holter::kSecondsPerDay;
    double valueStep_ = 1.0;
    QString numberFormat_ = QStringLiteral("0.0");
    QPoint last_;
    bool panning_ = false, selecting_ = false;
    int bandStart_ = 0, bandEnd_ = 0;
    TGraphStyle style_ = gsLine;
    holter::TChartLayout areas_;
    double selectedTime_ = 0, selectedValue_ = 0;
    int wheelRest_ = 0;
};

namespace holter {

// The axes of a trend view: steps and the labels with their pixel.
struct TrendScales {
    bool valid = false;
    double valueStep = 0; // value units
    double timeStep = 0; // days
    std::vector<std::pair<double, int>> valueLabels; // value, row
    std::vector<std::pair<double, int>> timeLabels; // date-time, column
};

// th = label height, tw = time-label width (pixels).
TrendScales trendScales(const TChartLayout& areas, double from, double to, double min,
                        double max, int th, int tw);
// The first of 1, 5, 10, 30, 60, 300, 600, 1800 s not below s, else 3600.
double trendTimeStepSeconds(double s);
// The last point whose time <= t, or 0 when t lies before all points.
int trendPointAt(TTrendGraphic::ITrendValues& values, double t);

} // namespace holter
