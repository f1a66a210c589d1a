#pragma once
// The line and bar traces of the trend and x-y charts, on screen and in the
// report: one walk over the points so that both draw the same pixels.
#include "platform/draw/chartScale.h"
#include "platform/draw/gdiCanvas.h"

#include <algorithm>
#include <cmath>

namespace holter {

// The walk of the line and bar traces over points with ascending positions
// t(i), i < n, for the view [from, to) with d the width of one pixel column:
// segment(j) for a gap of at least d to the next point, group(j, end) for the
// points j .. end-1 closer than d to point j, continuing from end - 1.
template <class TimeF, class SegmentF, class GroupF>
void walkTrace(int n, TimeF t, double from, double to, double d, SegmentF segment, GroupF group)
{
    if (n < 2)
        return;
    int j = 0;
    while (j < n - 1 && !(t(j + 1) >= from))
        ++j;
    if (j >= n - 1)
        return;
    while (j < n - 1 && t(j) < to) {
        const double tj = t(j);
        if (t(j + 1) - tj >= d) {
            segment(j);
            ++j;
        } else {
            int i = j + 1;
            while (i < n && t(i) - tj < d)
                ++i;
            if (i > j + 1)
                group(j, i);
            // A position that compares with nothing (NaN) is stepped over.
            j = std::max(i - 1, j + 1);
        }
    }
}

// Line or bar trace over the walk above: pos(i) ascending, val(i) the value,
// col/row map them to pixels. A segment joins two points (one pixel when
// both map to the same pixel) or fills a bar from the zero row to value j;
// a group draws the minimum-maximum stroke at the column of its first point;
// the last point's bar is as wide as the gap before it. Values that are not
// finite are left out.
template <class PosF, class ValF, class ColF, class RowF>
void drawChartTrace(GdiCanvas& c, int n, PosF pos, ValF val, double from, double to, double d,
                    ColF col, RowF row, bool bars)
{
    const int zero = row(0.0);
    auto segment = [&](int j) {
        double v0 = val(j), v1 = val(j + 1);
        int x0 = col(pos(j)), x1 = col(pos(j + 1));
        if (bars) {
            if (std::isfinite(v0))
                c.rectangle(x0, zero, x1, row(v0));
            return;
        }
        if (!std::isfinite(v0) || !std::isfinite(v1))
            return;
        int y0 = row(v0), y1 = row(v1);
        if (x0 == x1 && y0 == y1)
            c.penPixel(x0, y0);
        else
            c.line(x0, y0, x1, y1);
    };
    auto group = [&](int j, int end) {
        double lo = 0, hi = 0;
        if (!chartFiniteRange(j, end, val, lo, hi))
            return;
        int x = col(pos(j));
        if (bars) {
            c.line(x, zero, x, row(std::min(lo, 0.0)));
            c.line(x, zero, x, row(std::max(hi, 0.0)));
            return;
        }
        int ylo = row(lo), yhi = row(hi);
        if (ylo == yhi)
            c.penPixel(x, ylo);
        else
            c.line(x, ylo, x, yhi);
    };
    walkTrace(n, pos, from, to, d, segment, group);
    // A bar reaches the next point, so the walk gives the last point none:
    // its bar is as wide as the gap before it (a lone point's reaches the
    // view's end), or a recording's last hour would have no bar. A last point
    // closer than a column to the one before was drawn in its group.
    if (bars && n >= 1) {
        const double at = pos(n - 1), v = val(n - 1);
        const double width = n >= 2 ? at - pos(n - 2) : to - at;
        if (std::isfinite(v) && width >= d && at < to && at + width > from)
            c.rectangle(col(at), zero, col(at + width), row(v));
    }
}

} // namespace holter
