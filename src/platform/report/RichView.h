#pragma once
// A rich-text object: RTF text whose bracketed variables the engine expands
// unless expandVariables is off. Its RTF layout is not drawn here yet; the
// engine draws its fill and frame.
#include "platform/report/View.h"

namespace holter::rpt {

class RichView : public View {
public:
    RichView() : View(kTypeRich) {}

    QString className() const override { return QStringLiteral("Rich"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new RichView(*this)); }

    QString rtf;
    bool expandVariables = true;

protected:
    RichView(const RichView&) = default;
};

} // namespace holter::rpt
