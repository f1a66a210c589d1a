#include "controls/TrendGraphic.h"

#include "platform/dateTime.h"
#include "platform/formatPattern.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace holter;

namespace {
constexpr std::uint32_t kBandFill = 0xF0F0F0;
constexpr std::uint32_t kMarkerColor = 0xC0C0C0;
constexpr double kOneSecond = 1.0 / kSecondsPerDay;
const QString kTimeFormat = QStringLiteral("hh:nn:ss");

} // namespace

namespace holter {

double trendTimeStepSeconds(double s)
{
    for (double step : {1.0, 5.0, 10.0, 30.0, 60.0, 300.0, 600.0, 1800.0})
        if (step >= s)
            return step;
    return 3600.0;
}

TrendScales trendScales(const TChartLayout& areas, double from, double to, double min,
                        double max, int th, int tw)
{
    TrendScales s;
    const TChartArea& plot = areas.plot;
    if (!chartSpanUsable(from, to) || !chartSpanUsable(min, max) || plot.empty())
        return s;
    const double pxT = (plot.right - plot.left) / (to - from);
    const double pxV = (plot.top - plot.bottom) / (max - min);
    s.valid = true;

    s.valueStep = trendValueStep(th / std::fabs(pxV));
    double sv = chartLabelStep(th, pxV, s.valueStep);
    if (std::isfinite(sv)) {
        walkChartLabels(chartFirstLabel(min, sv), sv, [&](double v) {
            int y = plot.bottom + chartPixel((v - min) * pxV);
            if (!(y > areas.verticalBand.top))
                return false;
            s.valueLabels.emplace_back(v, y);
            return true;
        });
    }

    double secs = (tw + 10) * kSecondsPerDay / pxT;
    s.timeStep = trendTimeStepSeconds(secs) / kSecondsPerDay;
    double st = chartLabelStep(tw, pxT, s.timeStep);
    if (std::isfinite(st)) {
        walkChartLabels(chartFirstLabel(from, st), st, [&](double t) {
            int x = plot.left + chartPixel((t - from) * pxT);
            if (!(x < areas.horizontalBand.right))
                return false;
            s.timeLabels.emplace_back(t, x);
            return true;
        });
    }
    return s;
}

int trendPointAt(TTrendGraphic::ITrendValues& values, double t)
{
    int lo = 0, hi = values.count() - 1;
    if (hi < 0 || !(values.time(0) <= t))
        return 0;
    // Invariant: time(lo) <= t.
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (values.time(mid) <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace holter

TTrendGraphic::TTrendGraphic(QWidget* parent) : TChartFrame(parent)
{
    graphicResized();
}

void TTrendGraphic::graphicResized() { areas_ = chartLayout(graphic_.width(), graphic_.height()); }

void TTrendGraphic::setValues(ITrendValues* values)
{
    values_ = values;
    double s = startTime(), e = endTime();
    limitFrom_ = from_ = s;
    limitTo_ = to_ = e;
    updateGraphic();
}

void TTrendGraphic::setStyle(TGraphStyle style)
{
    style_ = style;
    updateGraphic();
}

void TTrendGraphic::setSelectedTime(double t)
{
    if (!values_ || values_->count() <= 0 || t == selectedTime_)
        return;
    int i = trendPointAt(*values_, t);
    selectedTime_ = values_->time(i);
    selectedValue_ = values_->value(i);
    updateGraphic();
    emit OnSelectTime(this);
}

void TTrendGraphic::setTimeLimits(double from, double to)
{
    limitFrom_ = from_ = from;
    limitTo_ = to_ = to;
}

void TTrendGraphic::setValueLimits(double min, double max)
{
    limitMin_ = min_ = min;
    limitMax_ = max_ = max;
}

void TTrendGraphic::setScaleInterval(double time, double value)
{
    timeStep_ = time;
    valueStep_ = value;
}

void TTrendGraphic::setNumberFormat(const QString& format) { numberFormat_ = format; }

void TTrendGraphic::reset()
{
    from_ = limitFrom_;
    to_ = limitTo_;
    min_ = limitMin_;
    max_ = limitMax_;
    updateGraphic();
}

void TTrendGraphic::normalize()
{
    min_ = -valueStep_;
    max_ = valueStep_;
    if (!values_)
        return;
    double lo = 0, hi = 0;
    if (chartFiniteRange(0, values_->count(), [this](int i) { return values_->value(i); }, lo, hi)) {
        min_ = lo - valueStep_;
        max_ = hi + valueStep_;
    }
}

double TTrendGraphic::startTime() const
{
    return values_ && values_->count() > 0 ? values_->time(0) : 0.0;
}

double TTrendGraphic::endTime() const
{
    return values_ && values_->count() > 0 ? values_->time(values_->count() - 1) : 0.0;
}

bool TTrendGraphic::viewUsable() const
{
    return chartSpanUsable(from_, to_) && chartSpanUsable(min_, max_) && !areas_.plot.empty();
}

int TTrendGraphic::column(double t) const
{
    const TChartArea& p = areas_.plot;
    return p.left + chartPixel((t - from_) * ((p.right - p.left) / (to_ - from_)));
}

int TTrendGraphic::row(double v) const
{
    const TChartArea& p = areas_.plot;
    return p.bottom + chartPixel((v - min_) * ((p.top - p.bottom) / (max_ - min_)));
}

void TTrendGraphic::draw()
{
    GdiCanvas c(graphic_);
    c.fillRect(0, 0, graphic_.width(), graphic_.height(), kChartWhite);
    drawPaintArea(c);
    drawScales(c);
    drawTrace(c);
    drawSelection(c);
}

void TTrendGraphic::drawPaintArea(GdiCanvas& c)
{
    if (selecting_)
        c.fillRect(bandStart_, 0, bandEnd_, graphic_.height(), kBandFill);
}

void TTrendGraphic::drawScales(GdiCanvas& c)
{
    if (!chartSpanUsable(from_, to_) || !chartSpanUsable(min_, max_) || areas_.plot.empty())
        return;
    drawVerticalBand(c, areas_.verticalBand);
    drawHorizontalBand(c, areas_.horizontalBand);
    c.setFont(chartFont());
    const int th = c.textHeight(QStringLiteral("1")) + 5;
    const int tw = c.textWidth(QStringLiteral("00:00:00")) + 10;
    TrendScales s = trendScales(areas_, from_, to_, min_, max_, th, tw);
    valueStep_ = s.valueStep;
    timeStep_ = s.timeStep;
    const int h = graphic_.height();
    for (auto [v, y] : s.valueLabels) {
        c.setPen(kChartGridColor);
        c.line(areas_.plot.left - 10, y, areas_.plot.right, y);
        // The top label stays inside the picture.
        c.textOut(areas_.verticalBand.left, std::max(0, y - th / 2), formatFloat(numberFormat_, v));
    }
    for (auto [t, x] : s.timeLabels) {
        c.setPen(kChartGridColor);
        c.line(x, areas_.plot.top, x, areas_.plot.bottom + 10);
        c.textOut(x - tw / 2, h - th, formatDateTime(kTimeFormat, t));
    }
}

void TTrendGraphic::drawTrace(GdiCanvas& c)
{
    if (!values_ || !viewUsable())
        return;
    const TChartArea& p = areas_.plot;
    c.setClip(p.left, p.top, p.right, p.bottom);
    c.setPen(color_);
    c.setBrush(color_);
    ITrendValues& src = *values_;
    const int n = src.count();
    const double d = (to_ - from_) / (p.right - p.left);
    drawChartTrace(
        c, n, [&](int i) { return src.time(i); }, [&](int i) { return src.value(i); }, from_, to_,
        d, [this](double t) { return column(t); }, [this](double v) { return row(v); },
        style_ != gsLine);
    c.clearClip();
}

void TTrendGraphic::drawSelection(GdiCanvas& c)
{
    if (!chartSpanUsable(from_, to_) || areas_.plot.empty())
        return;
    if (!(from_ <= selectedTime_ && selectedTime_ <= to_))
        return;
    const TChartArea& p = areas_.plot;
    int x = column(selectedTime_);
    c.setXorPen(true);
    c.setPen(kMarkerColor);
    c.line(x, p.top, x, p.bottom);
    c.setXorPen(false);
    c.setBrush(kChartWhite);
    c.setFont(chartFont());
    // A point without a reading (a gap in a line) shows its time alone.
    QString label = formatDateTime(kTimeFormat, selectedTime_);
    if (std::isfinite(selectedValue_))
        label += QStringLiteral(" -> ") + formatFloat(numberFormat_, selectedValue_);
    c.textOut(x + 5, p.top, label, true);
}

void TTrendGraphic::updateCursor(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    QWidget* box = paintBox();
    if (areas_.horizontalBand.contains(pos.x(), pos.y())
        || areas_.verticalBand.contains(pos.x(), pos.y()))
        box->setCursor((modifiers & Qt::ControlModifier) ? magnifierCursor() : handCursor());
    else
        box->unsetCursor();
}

void TTrendGraphic::paintBoxMouseDown(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    updateCursor(pos, event->modifiers());
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (!areas_.plot.contains(pos.x(), pos.y())) {
        panning_ = true;
        last_ = pos;
    } else {
        selecting_ = true;
        bandStart_ = bandEnd_ = pos.x();
    }
}

void TTrendGraphic::paintBoxMouseMove(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    updateCursor(pos, event->modifiers());
    if (panning_) {
        const double ws = paintBox()->width(), hs = paintBox()->height();
        double g = (to_ - from_) * (pos.x() - last_.x()) / ws;
        double h = -(max_ - min_) * (pos.y() - last_.y()) / hs;
        if (event->modifiers() & Qt::ControlModifier) {
            from_ += g;
            to_ -= g;
            min_ += h;
            max_ -= h;
        } else {
            from_ -= g;
            to_ -= g;
            min_ -= h;
            max_ -= h;
        }
        updateGraphic();
        last_ = pos;
    } else if (selecting_) {
        bandEnd_ = std::clamp(pos.x(), areas_.plot.left, areas_.plot.right);
        updateGraphic();
    }
}

void TTrendGraphic::paintBoxClick(QPoint pos)
{
    const TChartArea& p = areas_.plot;
    if (p.containsStrictly(pos.x(), pos.y()))
        setSelectedTime(from_ + (pos.x() - p.left) * (to_ - from_) / (p.right - p.left));
}

void TTrendGraphic::paintBoxMouseUp(QMouseEvent* event)
{
    updateCursor(event->position().toPoint(), event->modifiers());
    bool select = selecting_ && bandStart_ != bandEnd_;
    panning_ = false;
    selecting_ = false;
    if (select) {
        const TChartArea& p = areas_.plot;
        int a = std::min(bandStart_, bandEnd_), b = std::max(bandStart_, bandEnd_);
        double k = (to_ - from_) / (p.right - p.left);
        double f = from_ + (a - p.left) * k;
        double t = from_ + (b - p.left) * k;
        // Past the resolution of a date-time the band would leave an empty
        // view that nothing can widen again: the view stays as it is.
        if (chartSpanUsable(f, t)) {
            from_ = f;
            to_ = t;
        }
        setSelectedTime((f + t) / 2);
    }
    updateGraphic();
}

void TTrendGraphic::keyPressEvent(QKeyEvent* event)
{
    updateCursor(paintBox()->mapFromGlobal(QCursor::pos()), event->modifiers());
    if (!(event->modifiers() & Qt::KeypadModifier))
        return;
    double span = to_ - from_;
    double newSpan;
    if (event->key() == Qt::Key_Plus && span > kOneSecond)
        newSpan = 0.75 * span;
    else if (event->key() == Qt::Key_Minus && span < 10.0)
        newSpan = 1.5 * span;
    else
        return;
    double centre = selectedTime_ > 0 ? selectedTime_ : (from_ + to_) / 2;
    from_ = centre - newSpan / 2;
    to_ = centre + newSpan / 2;
    updateGraphic();
}

void TTrendGraphic::keyReleaseEvent(QKeyEvent* event)
{
    updateCursor(paintBox()->mapFromGlobal(QCursor::pos()), event->modifiers());
}

void TTrendGraphic::paintBoxWheel(QWheelEvent* event)
{
    // The wheel belongs to the focused control: without the focus the chart
    // leaves it to its parent.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    event->accept();
    int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // One step per full notch of 120, as the wheel messages came.
    wheelRest_ += delta;
    int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches == 0)
        return;
    const int d = notches * 120 / 4;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QPoint pos = event->position().toPoint();
    if (areas_.horizontalBand.contains(pos.x(), pos.y())) {
        double e = (to_ - from_) * d / paintBox()->width();
        from_ += e;
        to_ += shift ? -e : e;
    } else if (areas_.verticalBand.contains(pos.x(), pos.y())) {
        double f = (max_ - min_) * d / paintBox()->height();
        min_ += f;
        max_ += shift ? -f : f;
    } else {
        return;
    }
    updateGraphic();
}
