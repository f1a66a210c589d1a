#pragma once
// A scrolling page of charts at fixed positions. Charts that stretch take
// the scroll area's width less a margin, recomputed whenever it resizes.
#include <QScrollArea>

#include <vector>

class TChartPage : public QScrollArea {
    Q_OBJECT
public:
    TChartPage(QWidget* parent, int pageHeight);

    QWidget* page() const { return widget(); }
    // Places w at (left, top) with a fixed width, or, when widthMargin > 0,
    // the area's width less widthMargin.
    void place(QWidget* w, int left, int top, int width, int height, int widthMargin = 0);
    void setPageHeight(int h);
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        QWidget* w;
        int left, top, width, height, margin;
    };
    std::vector<Slot> slots_;
    int pageHeight;
};
