#pragma once
// A rich-text object: RTF text whose bracketed variables the engine expands
// unless expandVariables is off. It is laid out from its top-left corner by
// the same line layout as the PDF export.
#include "platform/report/View.h"

namespace holter::rpt {

class RichView : public View {
public:
    RichView() : View(kTypeRich) {}

    QString className() const override { return QStringLiteral("Rich"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new RichView(*this)); }
    void draw(QPainter& painter) override;

    QString rtf;
    bool expandVariables = true;

protected:
    RichView(const RichView&) = default;
};

} // namespace holter::rpt
