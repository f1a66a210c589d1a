#pragma once
// A shape: a filled and framed box, or an ellipse in it.
#include "platform/report/View.h"

namespace holter::rpt {

class ShapeView : public View {
public:
    enum class Shape { Rectangle, Ellipse };

    ShapeView() : View(kTypeShape) {}

    QString className() const override { return QStringLiteral("Shape"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new ShapeView(*this)); }
    void draw(QPainter& painter) override;

    Shape shape = Shape::Rectangle;

protected:
    ShapeView(const ShapeView&) = default;
};

} // namespace holter::rpt
