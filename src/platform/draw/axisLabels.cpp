#include "platform/draw/axisLabels.h"

#include "platform/draw/chartScale.h"

#include <algorithm>

namespace holter {

std::vector<AxisLabel> horizontalAxisLabels(double min, double max, int left, int right, double pixelsPerUnit,
                                            double interval, int minPixels, int gap,
                                            const std::function<QString(double)>& text,
                                            const std::function<int(const QString&)>& width)
{
    std::vector<AxisLabel> out;
    if (!chartSpanUsable(min, max) || right <= left)
        return out;
    // The widest texts are those of the ends, a sign included.
    const int widest = std::max(width(text(min)), width(text(max)));
    const double step = chartLabelStep(std::max(minPixels, widest + gap), pixelsPerUnit, interval);
    int lastRight = left - gap;
    walkChartLabels(chartFirstLabel(min, step), step, [&](double v) {
        const int tick = chartPixel((v - min) * pixelsPerUnit) + left;
        if (!(tick < right))
            return false;
        AxisLabel label{v, tick, 0, 0, text(v)};
        label.width = width(label.text);
        label.left = std::clamp(tick - label.width / 2, left, std::max(left, right - label.width));
        if (label.left >= lastRight + gap) {
            lastRight = label.left + label.width;
            out.push_back(std::move(label));
        }
        return true;
    });
    return out;
}

} // namespace holter
