#include "platform/report/bandRunner.h"

#include "platform/dateText.h"
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/RichView.h"
#include "platform/report/reportErrors.h"

#include <QLocale>

namespace holter::rpt {

QString expandVariables(const QString& line, const std::function<QString(const QString&)>& valueOf)
{
    QString out;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(QLatin1Char('['), pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += line.mid(pos);
            break;
        }
        out += line.mid(pos, open - pos);
        out += valueOf(line.mid(open + 1, close - open - 1));
        pos = close + 1;
    }
    return out;
}

void BandRunner::run()
{
    QDate date = report_.printDate_.isValid() ? report_.printDate_ : QDate::currentDate();
    dateText_ = shortDateText(date);
    for (auto& page : report_.pages_)
        runPage(*page);
}

const UserDataSet* BandRunner::dataSetOf(const Band& band) const
{
    if (band.dataSet.isEmpty())
        return nullptr;
    const UserDataSet* ds = report_.dataSet(band.dataSet);
    if (!ds)
        throw ReportError("band " + band.name.toStdString() + ": unknown data set " + band.dataSet.toStdString());
    return ds;
}

namespace {
bool checkEof(const UserDataSet* ds)
{
    bool eof = false;
    if (ds && ds->checkEOF)
        ds->checkEOF(eof);
    return eof;
}
void first(const UserDataSet* ds)
{
    if (ds && ds->first)
        ds->first();
}
void next(const UserDataSet* ds)
{
    if (ds && ds->next)
        ds->next();
}
} // namespace

void BandRunner::runPage(Page& page)
{
    page_ = &page;
    header_ = footer_ = nullptr;
    Band* title = nullptr;
    std::vector<Band*> bands;
    for (int i = 0; i < page.objectCount(); ++i) {
        View& v = page.object(i);
        if (v.typeCode() != kTypeBand)
            continue;
        auto& b = static_cast<Band&>(v);
        switch (b.kind) {
        case Band::Kind::ReportTitle: if (!title) title = &b; break;
        case Band::Kind::PageHeader: if (!header_) header_ = &b; break;
        case Band::Kind::PageFooter: if (!footer_) footer_ = &b; break;
        default: bands.push_back(&b); break;
        }
    }
    // The report title opens the first output page, above its header.
    startPage(out_.empty() && title && title->visible ? title : nullptr);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        std::vector<Band*> details;
        std::size_t j = i + 1;
        if (bands[i]->kind == Band::Kind::MasterData)
            for (; j < bands.size() && bands[j]->kind == Band::Kind::DetailData; ++j)
                details.push_back(bands[j]);
        runMaster(*bands[i], details);
        i = j - 1;
    }
    endPage();
}

void BandRunner::runMaster(Band& master, const std::vector<Band*>& details)
{
    // A hidden band is skipped with its data set and its details.
    if (!master.visible)
        return;
    std::vector<Band*> shown;
    for (Band* d : details)
        if (d->visible)
            shown.push_back(d);
    const UserDataSet* ds = dataSetOf(master);
    first(ds);
    for (;;) {
        if (checkEof(ds))
            break;
        if (shown.empty()) {
            fitAndPrint(master);
        } else {
            // The first detail's first record decides whether the master
            // prints; that record is then printed without a second first().
            const UserDataSet* dds = dataSetOf(*shown.front());
            first(dds);
            const bool empty = checkEof(dds);
            if (!empty || master.printIfDetailEmpty) {
                fitAndPrint(master);
                if (!empty)
                    runDetail(*shown.front(), dds, true);
                for (std::size_t k = 1; k < shown.size(); ++k)
                    runDetail(*shown[k], dataSetOf(*shown[k]), false);
            }
        }
        if (!ds)
            break;
        next(ds);
    }
}

void BandRunner::runDetail(Band& detail, const UserDataSet* ds, bool positioned)
{
    if (!positioned) {
        first(ds);
        if (checkEof(ds))
            return;
    }
    for (;;) {
        fitAndPrint(detail);
        if (!ds)
            return;
        next(ds);
        if (checkEof(ds))
            return;
    }
}

void BandRunner::startPage(Band* title)
{
    out_.emplace_back(page_->paperWidth, page_->paperHeight);
    cursorY_ = page_->marginTop;
    if (title) {
        printBand(*title, cursorY_);
        cursorY_ += title->dy;
    }
    if (header_ && header_->visible) {
        printBand(*header_, cursorY_);
        cursorY_ += header_->dy;
    }
    contentTop_ = cursorY_;
}

void BandRunner::endPage()
{
    if (footer_ && footer_->visible)
        printBand(*footer_, paperUnits(page_->paperHeight) - page_->marginBottom - footer_->dy);
}

int BandRunner::contentBottom() const
{
    const int bottom = paperUnits(page_->paperHeight) - page_->marginBottom;
    return footer_ && footer_->visible ? bottom - footer_->dy : bottom;
}

void BandRunner::fitAndPrint(Band& band)
{
    // A band taller than a whole page prints at the top of a fresh page and
    // is cut off at its bottom.
    if (cursorY_ + band.dy > contentBottom() && cursorY_ > contentTop_) {
        endPage();
        startPage();
    }
    printBand(band, cursorY_);
    cursorY_ += band.dy;
    printOverflow();
}

void BandRunner::printOverflow()
{
    while (!overflow_.empty()) {
        std::unique_ptr<View> rest = std::move(overflow_.front());
        overflow_.erase(overflow_.begin());
        auto& rich = static_cast<RichView&>(*rest);
        endPage();
        startPage();
        const RichView::Fit fit = rich.fit(rich.dx, contentBottom() - cursorY_);
        rich.y = cursorY_;
        if (rich.firstLine + fit.linesFitting < fit.lineCount) {
            rich.dy = contentBottom() - cursorY_;
            auto next = rich.clone();
            static_cast<RichView&>(*next).firstLine += fit.linesFitting;
            overflow_.push_back(std::move(next));
        } else {
            rich.dy = fit.height;
        }
        cursorY_ += rich.dy;
        out_.back().append(std::move(rest));
    }
}

QString BandRunner::valueOf(const QString& name)
{
    Value v;
    if (report_.onGetValue_)
        report_.onGetValue_(name, v);
    if (const auto* text = std::get_if<QString>(&v))
        return *text;
    if (const auto* number = std::get_if<long long>(&v))
        return QString::number(*number);
    if (name == QLatin1String("DATE"))
        return dateText_;
    if (name == QLatin1String("PAGE#"))
        return QString::number(out_.size());
    // Any other name nobody answers prints as empty text.
    return QString();
}

QStringList BandRunner::expand(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        QString text = expandVariables(line, [this](const QString& n) { return valueOf(n); });
        text.remove(QLatin1Char('\r'));
        out << text.split(QLatin1Char('\n'));
    }
    return out;
}

void BandRunner::printBand(Band& band, int top)
{
    PreparedPage& target = out_.back();
    for (int i = 0; i < page_->objectCount(); ++i) {
        View& obj = page_->object(i);
        if (obj.band != &band || obj.typeCode() == kTypeBand)
            continue;
        auto* memo = obj.typeCode() == kTypeMemo ? static_cast<MemoView*>(&obj) : nullptr;
        QStringList lines = memo ? memo->lines : QStringList();
        if (report_.onEnterRect_)
            report_.onEnterRect_(lines, obj);
        if (!obj.visible)
            continue;
        std::unique_ptr<View> snap = obj.clone();
        snap->band = nullptr;
        snap->y = top + (obj.y - band.y);
        if (memo) {
            auto* m = static_cast<MemoView*>(snap.get());
            m->lines = m->expandVariables ? expand(lines) : lines;
            m->layOut(m->lines);
        } else if (snap->typeCode() == kTypeRich) {
            auto* r = static_cast<RichView*>(snap.get());
            if (r->expandVariables)
                r->rtf = expandVariables(r->rtf, [this](const QString& n) { return valueOf(n); });
            // What does not fit the box goes on on the next page, so no
            // output loses it and all show the same lines.
            const bool dataBand = band.kind == Band::Kind::MasterData || band.kind == Band::Kind::DetailData;
            const RichView::Fit fit = r->fit(r->dx, r->dy);
            if (dataBand && r->firstLine + fit.linesFitting < fit.lineCount) {
                auto rest = r->clone();
                static_cast<RichView&>(*rest).firstLine += fit.linesFitting;
                overflow_.push_back(std::move(rest));
            }
        }
        target.append(std::move(snap));
    }
}

} // namespace holter::rpt
