/*
 * Computes the zoom and each page's rectangle for the preview. setPages, setViewport and setFit go
 * through refit, which recomputes the zoom in a fit mode and then calls place; setZoom calls place
 * directly. place fills rects_ and content_, which pageRect, contentSize and pageAt then read.
 */
#include "platform/report/ui/previewLayout.h"

#include <algorithm>
#include <cmath>

namespace holter::rpt {

void PreviewLayout::setPages(std::vector<QSize> pages)
{
    pages_ = std::move(pages);
    // The anchor is kept within the new page list, or 0 when it is empty.
    anchor_ = std::clamp(anchor_, 0, std::max(0, pageCount() - 1));
    refit();
}

void PreviewLayout::setViewport(QSize size)
{
    viewport_ = size.expandedTo(QSize(1, 1));
    refit();
}

void PreviewLayout::setZoom(double percent)
{
    fit_ = Fit::None;
    zoom_ = std::clamp(percent, 1.0, 1000.0);
    place();
}

void PreviewLayout::setFit(Fit fit, int page)
{
    fit_ = fit;
    anchor_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    refit();
}

// Finds the pixels per unit that fit the viewport, then turns it into a percent of the base scale.
// For example, with page-width fit, a viewport 820 wide and a widest page of 800 units, scale =
// (820 - 20) / 800 = 1.0; with a base of 2.0 the zoom is 50 %.
void PreviewLayout::refit()
{
    if (fit_ != Fit::None && !pages_.empty() && base_ > 0) {
        const double vw = viewport_.width(), vh = viewport_.height();
        double scale = 1.0;
        if (fit_ == Fit::TwoPages) {
            // The row starts at the even page. A last odd page stands alone with a 0 x 0 partner,
            // and the fit allows three horizontal gaps (left, between, right) and two vertical
            // ones.
            const int first = anchor_ - anchor_ % 2;
            const QSize a = pages_[std::size_t(first)];
            const QSize b = first + 1 < pageCount() ? pages_[std::size_t(first + 1)] : QSize(0, 0);
            scale = std::min((vw - 3 * kGap) / std::max(1, a.width() + b.width()),
                             (vh - 2 * kGap) / std::max({1, a.height(), b.height()}));
        } else if (fit_ == Fit::PageWidth) {
            // The widest page fits, so no sheet needs a sideways scroll.
            int widest = 1;
            for (const QSize& p : pages_)
                widest = std::max(widest, p.width());
            scale = (vw - 2 * kGap) / widest;
        } else {
            const QSize p = pages_[std::size_t(anchor_)];
            scale = std::min((vw - 2 * kGap) / std::max(1, p.width()), (vh - 2 * kGap) / std::max(1, p.height()));
        }
        // Clamped to the same 1 to 1000 % as setZoom.
        zoom_ = std::clamp(scale / base_ * 100.0, 1.0, 1000.0);
    }
    place();
}

// A row's width is its scaled page widths plus a gap between pages. The content is at least as
// wide as the viewport and each row is centred in it. Rows stack from kGap down, each as tall as
// its tallest page plus a gap: two pages 100 high give tops of 10 and 120 and a content height of
// 230, or the viewport's height if larger.
void PreviewLayout::place()
{
    rects_.clear();
    const double s = scale();
    const int cols = columns();
    std::vector<int> rowWidths;
    int widest = 0;
    for (int i = 0; i < pageCount(); i += cols) {
        int w = 0;
        for (int k = i; k < std::min(i + cols, pageCount()); ++k)
            w += int(std::lround(pages_[std::size_t(k)].width() * s)) + (k > i ? kGap : 0);
        rowWidths.push_back(w);
        widest = std::max(widest, w);
    }
    const int contentWidth = std::max(viewport_.width(), widest + 2 * kGap);
    int top = kGap;
    for (int i = 0, row = 0; i < pageCount(); i += cols, ++row) {
        int left = (contentWidth - rowWidths[std::size_t(row)]) / 2;
        int rowHeight = 0;
        for (int k = i; k < std::min(i + cols, pageCount()); ++k) {
            const QSize p(int(std::lround(pages_[std::size_t(k)].width() * s)),
                          int(std::lround(pages_[std::size_t(k)].height() * s)));
            rects_.emplace_back(QPoint(left, top), p);
            left += p.width() + kGap;
            rowHeight = std::max(rowHeight, p.height());
        }
        top += rowHeight + kGap;
    }
    content_ = QSize(contentWidth, std::max(top, viewport_.height()));
}

// at() throws for an index outside the placed pages.
QRect PreviewLayout::pageRect(int i) const { return rects_.at(std::size_t(i)); }

QSize PreviewLayout::contentSize() const { return content_; }

// Returns the first page of the last row whose top, less the gap, is at or above y; an ordinate
// above every row gives 0.
int PreviewLayout::pageAt(int y) const
{
    int found = 0;
    for (int i = 0; i < int(rects_.size()); i += columns())
        if (rects_[std::size_t(i)].top() - kGap <= y)
            found = i;
    return found;
}

} // namespace holter::rpt
