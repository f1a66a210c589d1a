#pragma once
// A straight rule. It is drawn as one frame edge of its box: the top edge of
// a horizontal line (dy 0), the left edge of a vertical one, so every export
// filter that draws frames draws lines too.
#include "platform/report/View.h"

namespace holter::rpt {

class LineView : public View {
public:
    LineView() : View(kTypeLine) { frameTyp = 8; }

    QString className() const override { return QStringLiteral("Line"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new LineView(*this)); }
    // Picks the edge from the geometry: vertical when taller than wide.
    void fitFrameToGeometry() { frameTyp = dy > dx ? 4 : 8; }

protected:
    LineView(const LineView&) = default;
};

} // namespace holter::rpt
