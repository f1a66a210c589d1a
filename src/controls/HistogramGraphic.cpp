/*
 * Counts a series of values into equal bins over [min_, max_) and draws them as bars shaded by
 * their share of the tallest count, with value labels in a strip along the bottom. The free
 * functions hold the arithmetic: how many bins a range allows, which bin a value falls in, and the
 * bar colour. recalculate reads every value at once through valuesInto and rebuilds bins_, while
 * addValue counts one more value into the bins as they stand. Range and bin-size setters change
 * state only when histogramBinCount accepts the new setting.
 */
#include "controls/HistogramGraphic.h"

#include "platform/draw/tColor.h"
#include "platform/formatPattern.h"

#include <algorithm>
#include <cmath>

using namespace holter;

namespace holter {

// The count is the truncated quotient: min 0, max 1, binSize 0.3 gives 3.33, so 3 bins, each (max
// - min) / 3 = 0.333 wide rather than 0.3.
int histogramBinCount(double min, double max, double binSize)
{
    if (!std::isfinite(min) || !std::isfinite(max) || !(min < max) || !std::isfinite(binSize)
        || !(binSize > 0))
        return -1;
    // A tiny bin size can overflow q to infinity, caught here; a bin wider than the range gives 0
    // bins, which is accepted and leaves bins_ empty.
    double q = (max - min) / binSize;
    if (!std::isfinite(q) || q > kMaxHistogramBins)
        return -1;
    return static_cast<int>(q);
}

int histogramBinIndex(double v, double min, double max, int n)
{
    return histogramBinIndexAt(v, min, n / (max - min), n);
}

// q 2.7 gives bin 2, q -0.4 truncates to 0, and q -1, n or NaN give -1, since the negated test
// also fails for NaN.
int histogramBinIndexAt(double v, double min, double scale, int n)
{
    double q = (v - min) * scale;
    // Between -1 and 0 truncates to bin 0.
    if (!(q > -1.0 && q < n))
        return -1;
    return static_cast<int>(q);
}

// Each channel runs from half its value at count 0 to its full value at cMax: red 200 with c 5 of
// cMax 10 gives 100 + 100 * 5 / 10 = 150. cMax must be above 0; draw returns before calling it
// when it is 0.
std::uint32_t histogramBarColor(std::uint32_t color, int c, int cMax)
{
    auto comp = [&](int C) {
        int half = C / 2;
        return static_cast<int>(half + static_cast<double>(C - half) * c / cMax);
    };
    return tColor(comp(tColorRed(color)), comp(tColorGreen(color)), comp(tColorBlue(color)));
}

} // namespace holter

THistogramGraphic::THistogramGraphic(QWidget* parent) : TChartFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // max(0, ...) turns a refused -1 into an empty vector.
    bins_.assign(static_cast<size_t>(std::max(0, histogramBinCount(min_, max_, binSize_))), 0);
}

void THistogramGraphic::setValues(IHistogramValues* values)
{
    values_ = values;
    recalculate();
    updateGraphic();
}

void THistogramGraphic::recalculate()
{
    // Without a value source bins_ is left as it was.
    if (!values_)
        return;
    int n = histogramBinCount(min_, max_, binSize_);
    bins_.assign(static_cast<size_t>(std::max(0, n)), 0);
    values_->valuesInto(read_);
    if (bins_.empty())
        return;
    // The factor taken once, and four tallies, so that values falling in
    // one bin do not wait on each other's count.
    n = static_cast<int>(bins_.size());
    const double scale = n / (max_ - min_);
    std::vector<int> tallies(4 * bins_.size(), 0);
    // Value i goes to tally i & 3, so values 0 to 5 land in tallies 0, 1, 2, 3, 0, 1; summing the
    // four per bin gives the plain count.
    for (std::size_t i = 0; i < read_.size(); ++i)
        if (const int k = binOf(read_[i], scale, n); k >= 0)
            ++tallies[(i & 3) * bins_.size() + static_cast<std::size_t>(k)];
    for (std::size_t b = 0; b < bins_.size(); ++b)
        bins_[b] = tallies[b] + tallies[bins_.size() + b] + tallies[2 * bins_.size() + b] + tallies[3 * bins_.size() + b];
}

void THistogramGraphic::clear() { std::fill(bins_.begin(), bins_.end(), 0); }

// With outliersAtEdges, finite values outside the range go to the first or last bin; infinities
// and NaN still fall out.
int THistogramGraphic::binOf(double v, double scale, int n) const
{
    int k = histogramBinIndexAt(v, min_, scale, n);
    if (k < 0 && outliersAtEdges_ && n > 0 && std::isfinite(v))
        k = v < min_ ? 0 : n - 1;
    return k;
}

// Counts into the current bins without touching read_, so the next recalculate counts only what
// the source returns. With no bins the scale is 0 and q < n fails, so nothing is counted.
void THistogramGraphic::addValue(double v)
{
    const int n = static_cast<int>(bins_.size());
    if (const int k = binOf(v, n / (max_ - min_), n); k >= 0)
        ++bins_[static_cast<size_t>(k)];
}

void THistogramGraphic::setMinValue(double min)
{
    if (min == min_ || histogramBinCount(min, max_, binSize_) < 0)
        return;
    min_ = min;
    // The bins are recounted but not redrawn here.
    recalculate();
}

void THistogramGraphic::setMaxValue(double max)
{
    if (max == max_ || histogramBinCount(min_, max, binSize_) < 0)
        return;
    max_ = max;
    recalculate();
}

void THistogramGraphic::setBinSize(double size)
{
    if (size == binSize_ || histogramBinCount(min_, max_, size) < 0)
        return;
    binSize_ = size;
    recalculate();
    updateGraphic();
}

// The interval and number format take effect at the next draw.
void THistogramGraphic::setScaleInterval(double interval)
{
    if (interval != labelInterval_)
        labelInterval_ = interval;
}

void THistogramGraphic::setOutliersAtEdges(bool atEdges)
{
    if (atEdges == outliersAtEdges_)
        return;
    outliersAtEdges_ = atEdges;
    recalculate();
}

void THistogramGraphic::setNumberFormat(const QString& format)
{
    if (format != numberFormat_)
        numberFormat_ = format;
}

void THistogramGraphic::draw()
{
    GdiCanvas c(graphic_);
    const int W = graphic_.width(), H = graphic_.height();
    c.fillRect(0, 0, W, H, kChartWhite);
    const int n = static_cast<int>(bins_.size());
    if (!values_ || n == 0)
        return;
    const int cMax = *std::max_element(bins_.begin(), bins_.end());
    if (cMax == 0 || W <= 0 || H - 20 <= 0)
        return;
    drawHorizontalBand(c, TChartArea{0, H - 20, W, H}, true);

    c.setFont(chartFont());
    const int th = c.textHeight(QStringLiteral("1")) + 3;
    // Pixels per unit of value across the full width.
    const double p = W / (max_ - min_);
    // The labels at the edges stay inside the picture; none overlaps another.
    labels_ = horizontalAxisLabels(
        min_, max_, 0, W, p, labelInterval_, c.textWidth(numberFormat_) + 10, 10,
        [this](double v) { return formatFloat(numberFormat_, v); }, [&c](const QString& text) { return c.textWidth(text); });
    for (const AxisLabel& label : labels_) {
        c.setPen(kChartGridColor);
        c.line(label.tick, 0, label.tick, H - 15);
        c.textOut(label.left, H - th, label.text);
    }

    const double w = static_cast<double>(W) / n;
    // Dividing by cMax + 1 keeps the tallest bar one step below the top: H 220 and cMax 9 give q
    // 20, so that bar is 180 of the 200 pixels.
    const double q = static_cast<double>(H - 20) / (cMax + 1);
    for (int k = 0; k < n; ++k) {
        int count = bins_[static_cast<size_t>(k)];
        int h = static_cast<int>(count * q);
        std::uint32_t col = histogramBarColor(color_, count, cMax);
        c.setPen(col);
        c.setBrush(col);
        // Edges come from truncating k * w, so neighbouring bars share an edge without gaps: W 100
        // and 3 bins give 0-33, 33-66, 66-100.
        c.rectangle(static_cast<int>(k * w), H - 20, static_cast<int>((k + 1) * w), H - 20 - h);
    }
}
