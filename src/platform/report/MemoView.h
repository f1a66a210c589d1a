#pragma once
// A text object (type 0): lines that may hold bracketed variables. In a
// prepared page its lines are already expanded, wrapped and placed, so the
// renderer and the export filters draw them as they stand.
#include "platform/report/View.h"

#include <QFont>
#include <QStringList>

#include <vector>

namespace holter::rpt {

struct MemoFont {
    QString family = QStringLiteral("Arial");
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint32_t color = 0;
};

// A Qt font for `font` at `pointSize`; "Arial" is Liberation Sans here.
QFont qtFont(const MemoFont& font, double pointSize);

struct PlacedLine {
    int x = 0; // left of the line, report units
    int y = 0; // top of the line; for rotated text the bottom, where it starts
    QString text;
};

class MemoView : public View {
public:
    // adjust: horizontal alignment in bits 0-1 (0 left, 1 right, 2 centre),
    // mask 4 rotates the text by 90 degrees counter-clockwise.
    enum : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignMask = 3, kRotated = 4 };
    // Distance of the text from the object's edges, report units.
    static constexpr int kGap = 2;

    MemoView() : View(kTypeMemo) {}

    QString className() const override { return QStringLiteral("Memo"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new MemoView(*this)); }
    void draw(QPainter& painter) override;

    bool rotated() const { return (adjust & kRotated) != 0; }
    // Height of one line, report units.
    int lineHeight() const;
    // Wraps `text` (already expanded) to the object's width and places each
    // line by the alignment; the result replaces `placed`.
    void layOut(const QStringList& text);

    // The template's lines; in a prepared page the expanded ones.
    QStringList lines;
    MemoFont font;
    int adjust = 0;
    bool wordWrap = true;
    bool expandVariables = true;
    std::vector<PlacedLine> placed;

protected:
    MemoView(const MemoView&) = default;
};

} // namespace holter::rpt
