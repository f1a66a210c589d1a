#pragma once
// A rich-text object: RTF text whose bracketed variables the engine expands
// unless expandVariables is off. It is laid out from its top-left corner by
// the same line layout and font metrics as the PDF export, so its lines are
// the same in the preview, in print and in the PDF.
#include "platform/report/View.h"

namespace holter::rpt {

class RichView : public View {
public:
    RichView() : View(kTypeRich) {}

    QString className() const override { return QStringLiteral("Rich"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new RichView(*this)); }
    void draw(QPainter& painter) override;

    // How the text lies in a box of `width` x `height` report units from
    // line `firstLine` on: lines of the whole text, lines that fit (at least
    // one), and the height they take, in report units rounded up.
    struct Fit {
        int lineCount = 0;
        int linesFitting = 0;
        int height = 0;
    };
    Fit fit(int width, int height) const;

    // Report units to the points the layout works in.
    static double pointsOf(int units) { return units / kUnitsPerPoint; }

    QString rtf;
    bool expandVariables = true;
    // The first line drawn: a text that does not fit its box goes on in
    // further objects, each from the line where the one before stopped.
    int firstLine = 0;

protected:
    RichView(const RichView&) = default;
};

} // namespace holter::rpt
