#include "report/views/TfrHistogramView.h"

#include "analysis/trend.h"
#include "platform/draw/chartScale.h"
#include "platform/formatPattern.h"

#include <algorithm>
#include <cmath>

namespace holter::rpt {

namespace {
// More bins than pixels on any page is a setting gone wrong.
constexpr double kMaxBins = 1 << 20;
} // namespace

int histogramBinCount(double min, double max, double binSize)
{
    if (!std::isfinite(binSize) || !(binSize > 0) || !chartSpanUsable(min, max))
        return 0;
    const double n = std::trunc((max - min) / binSize);
    if (!std::isfinite(n) || n < 0 || n > kMaxBins)
        return 0;
    return int(n);
}

TfrHistogramView::TfrHistogramView()
{
    bins_.assign(std::size_t(histogramBinCount(min_, max_, binSize_)), 0);
}

void TfrHistogramView::setMinValue(double v)
{
    if (v != min_ && v < max_)
        min_ = v;
}

void TfrHistogramView::setMaxValue(double v)
{
    if (v != max_ && v > min_)
        max_ = v;
}

void TfrHistogramView::setValues(const TTrend& trend)
{
    const int n = histogramBinCount(min_, max_, binSize_);
    bins_.assign(std::size_t(n), 0);
    if (n == 0)
        return;
    const double perUnit = n / (max_ - min_);
    for (int i = 0, count = trend.count(); i < count; ++i) {
        double index = std::trunc(perUnit * (trend.getValue(i) - min_));
        if (outliersAtEdges_ && std::isfinite(index))
            index = std::clamp(index, 0.0, double(n - 1));
        if (std::isfinite(index) && index >= 0 && index < n)
            ++bins_[std::size_t(index)];
    }
}

void TfrHistogramView::customDraw(GdiCanvas& c)
{
    if (dx <= 0 || dy <= 0)
        return;
    c.setFont(viewFont());
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    if (bins_.empty())
        return;
    const int top = *std::max_element(bins_.begin(), bins_.end());
    if (top <= 0 || !chartSpanUsable(min_, max_))
        return;
    const int formatWidth = c.textWidth(numberFormat_);
    const int lh = int(1.5 * c.textHeight(QStringLiteral("1")));
    const TViewArea g{x, y, x + dx, y + dy - lh};
    if (g.empty())
        return;
    const TViewArea scale{x, y + dy - lh, x + dx, y + dy};

    c.setPen(kViewBlack);
    c.setTextColor(kViewBlack);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Dot);
    const double xs = (g.right - g.left) / (max_ - min_);
    // None of the labels overlaps another, a sign or a wide range included.
    labels_ = horizontalAxisLabels(
        min_, max_, scale.left, scale.right, xs, scaleInterval_, int(1.5 * formatWidth), formatWidth / 2,
        [this](double v) { return formatFloat(numberFormat_, v); }, [&c](const QString& text) { return c.textWidth(text); });
    for (const AxisLabel& label : labels_) {
        c.line(label.tick, g.top, label.tick, g.bottom + 5);
        c.textOut(label.left, scale.bottom - 3 * lh / 4, label.text);
    }

    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    const double bw = double(g.right - g.left) / double(bins_.size());
    const double hs = double(g.bottom - g.top) / (top + 1.0);
    const int fullR = color_ & 0xFF, fullG = (color_ >> 8) & 0xFF, fullB = (color_ >> 16) & 0xFF;
    const int halfR = fullR >> 1, halfG = fullG >> 1, halfB = fullB >> 1;
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        const double f = double(bins_[i]) / top;
        const std::uint32_t shade = std::uint32_t(int(halfR + (fullR - halfR) * f)) |
                                    std::uint32_t(int(halfG + (fullG - halfG) * f)) << 8 |
                                    std::uint32_t(int(halfB + (fullB - halfB) * f)) << 16;
        c.setPen(shade);
        c.setBrush(shade);
        c.rectangle(g.left + int(double(i) * bw), g.bottom, g.left + int(double(i + 1) * bw),
                    g.bottom - int(bins_[i] * hs));
    }

    c.setPen(kViewBlack);
    c.setPenWidth(2);
    c.line(scale.left, scale.top, scale.right, scale.top);
    c.setPenWidth(1);
}

void TfrHistogramView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    out.putI32(std::int32_t(bins_.size()));
    for (std::int32_t b : bins_)
        out.putI32(b);
    out.putF64(min_);
    out.putF64(max_);
    out.putF64(binSize_);
    out.putF64(scaleInterval_);
    out.putFixedText(numberFormat_, 10);
    out.putFixedText(title_, 40);
    out.putU32(color_);
}

void TfrHistogramView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    const int n = in.getCount(4);
    bins_.assign(std::size_t(n), 0);
    for (std::int32_t& b : bins_)
        b = in.getI32();
    min_ = in.getF64();
    max_ = in.getF64();
    binSize_ = in.getF64();
    scaleInterval_ = in.getF64();
    numberFormat_ = in.getFixedText(10);
    title_ = in.getFixedText(40);
    color_ = in.getU32();
}

} // namespace holter::rpt
