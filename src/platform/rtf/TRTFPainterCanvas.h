#pragma once
// Rich text drawn with a QPainter, for the report's preview and print. The
// canvas's units are the painter's; `unitsPerPoint` converts font sizes.
#include "platform/rtf/IRTFCanvas.h"

#include <QFont>

#include <functional>

class QPainter;

namespace holter::rtf {

class TRTFPainterCanvas : public IRTFCanvas {
public:
    // Width of a text in points in the face and size of the attributes.
    using Metrics = std::function<double(const TRTFTextAttributes&, std::u32string_view)>;

    TRTFPainterCanvas(QPainter& painter, double unitsPerPoint);

    // Measures with other metrics than the screen font's, e.g. the PDF
    // writer's, so that lines break where they break in the PDF.
    void setMetrics(Metrics metrics) { metrics_ = std::move(metrics); }

    double textWidth(const TRTFTextAttributes& attributes, std::u32string_view text) override;
    int measureText(const TRTFTextAttributes& attributes, std::u32string_view text, double width) override;
    void setFont(const TRTFTextAttributes& attributes) override;
    void beginText(double left, double top) override;
    void showText(std::u32string_view text) override;
    void moveToNextLine() override;
    void endText() override;

private:
    double pointWidth(const TRTFTextAttributes& attributes, std::u32string_view text) const;

    QPainter& painter_;
    double unitsPerPoint_;
    Metrics metrics_;
    TRTFTextAttributes attributes_;
    double lineLeft_ = 0;
    double x_ = 0;
    double y_ = 0;
};

// The font the canvas draws a face with, at a size of 100 pixels.
QFont rtfScreenFont(const TRTFTextAttributes& attributes);

} // namespace holter::rtf
