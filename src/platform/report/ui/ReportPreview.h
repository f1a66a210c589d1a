#pragma once
// Read-only preview of a prepared report: pages on a grey desk, zoom and the
// three fit modes, page moves, a context menu the owner supplies, printing.
// The visible part is drawn into an image that tests can read.
#include "platform/report/ui/previewLayout.h"

#include <QAbstractScrollArea>
#include <QImage>

class QMenu;

namespace holter::rpt {

class Report;

class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // Shows the prepared pages of `report` (not owned; null shows none).
    void setPreparedReport(const Report* report);

    double zoom() const { return layout_.zoom(); }
    void setZoom(double percent);
    void onePage();
    void pageWidth();
    void twoPages();

    void first();
    void prev();
    void next();
    void last();
    int currentPage() const { return current_; }
    int pageCount() const { return layout_.pageCount(); }

    // Shown on a right click; not owned.
    void setContextMenu(QMenu* menu) { menu_ = menu; }
    QMenu* contextMenu() const { return menu_; }

    // Print dialog (copies; all, current page or a page list), then prints.
    void print(QWidget* parent);

    // The visible part as last drawn.
    const QImage& image() const { return image_; }
    // Draws the visible part into image() now.
    void renderImage();

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayout();
    void showPage(int page);
    void followScroll();

    const Report* report_ = nullptr;
    PreviewLayout layout_;
    QImage image_;
    QMenu* menu_ = nullptr;
    int current_ = 0;
};

} // namespace holter::rpt
