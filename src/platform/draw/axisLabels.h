#pragma once
// The labels under a horizontal value axis, placed so that no two overlap:
// shared by the display charts and the report's graphics.
#include <QString>

#include <functional>
#include <vector>

namespace holter {

struct AxisLabel {
    double value;
    int tick; // the value's pixel
    int left; // the text's left edge
    int width;
    QString text;
};

// A value axis from `min` to `max` drawn from pixel `left` (exclusive of
// `right`) at `pixelsPerUnit`: labels at whole multiples of a step, the
// smallest multiple of `interval` that leaves `minPixels` and also the
// widest label of the axis plus `gap` pixels between two ticks. Each label
// is centred on its tick and moved inside the axis at its ends; one that
// would then come within `gap` pixels of the label before it is left out.
// `text` writes a value, `width` measures a text.
std::vector<AxisLabel> horizontalAxisLabels(double min, double max, int left, int right, double pixelsPerUnit,
                                            double interval, int minPixels, int gap,
                                            const std::function<QString(double)>& text,
                                            const std::function<int(const QString&)>& width);

} // namespace holter
