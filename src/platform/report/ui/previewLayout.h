#pragma once
// Where the pages of a preview lie at a zoom: one column of pages, or rows of
// two; centred, with a gap around each. The fit modes choose the zoom that
// shows one whole page, the page's width, or two pages side by side.
#include <QRect>
#include <QSize>

#include <vector>

namespace holter::rpt {

class PreviewLayout {
public:
    enum class Fit { None, OnePage, PageWidth, TwoPages };
    static constexpr int kGap = 10;

    // Page sizes in report units.
    void setPages(std::vector<QSize> pages);
    void setViewport(QSize size);
    // Pixels per report unit at 100 %, from the screen's resolution.
    void setBaseScale(double pixelsPerUnit) { base_ = pixelsPerUnit; }

    // A fixed zoom in percent (ends any fit mode).
    void setZoom(double percent);
    // A fit mode, kept through viewport changes, anchored at `page`.
    void setFit(Fit fit, int page);
    // Recomputes the zoom of a fit mode after the viewport changed.
    void refit();

    Fit fit() const { return fit_; }
    double zoom() const { return zoom_; }
    double scale() const { return zoom_ / 100.0 * base_; }
    int columns() const { return fit_ == Fit::TwoPages ? 2 : 1; }
    int pageCount() const { return int(pages_.size()); }

    QRect pageRect(int i) const;
    QSize contentSize() const;
    // The page whose row holds content ordinate y (the first of its row).
    int pageAt(int y) const;

private:
    void place();

    std::vector<QSize> pages_;
    std::vector<QRect> rects_;
    QSize viewport_{1, 1};
    QSize content_{0, 0};
    double base_ = 1.0;
    double zoom_ = 100.0;
    Fit fit_ = Fit::None;
    int anchor_ = 0;
};

} // namespace holter::rpt
