#pragma once
// A band: a horizontal strip of a template page whose objects print together,
// once (title, header, footer) or once per record of its data set. y and dy
// give its place on the template page; its objects keep their offset from
// its top when the band prints.
#include "platform/report/View.h"

namespace holter::rpt {

class Band : public View {
public:
    enum class Kind { ReportTitle, PageHeader, PageFooter, MasterData, DetailData };

    explicit Band(Kind kind = Kind::MasterData) : View(kTypeBand), kind(kind) {}

    QString className() const override { return QStringLiteral("Band"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new Band(*this)); }
    // Bands themselves leave no trace on paper.
    void draw(QPainter&) override {}

    Kind kind;
    // Name of the data set a data band runs over; empty prints once.
    QString dataSet;
    // A master prints even when its detail band gives no record.
    bool printIfDetailEmpty = false;

protected:
    Band(const Band&) = default;
};

} // namespace holter::rpt
