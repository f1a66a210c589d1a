#pragma once
// The ECG strip: a time window of a signal drawn over ECG paper, one trace
// per visible channel, with time labels, channel names, a highlighted span,
// the selected beat and beat annotations; scrolled and zoomed with the
// scroll bar, keys, wheel and mouse. The drawing itself is ecgStrip's.
#include "controls/ecgStrip.h"
#include "controls/scrollingControl.h"

#include <QImage>

#include <cstdint>

class TLinearEcgDisplay : public holter::TScrollingControl {
    Q_OBJECT
public:
    enum TInterpolateMode : std::uint8_t { imCubic = 0, imLinear = 1 };

    explicit TLinearEcgDisplay(QWidget* parent = nullptr);
    ~TLinearEcgDisplay() override;

    void setSignal(TSignal* s);
    TSignal* getSignal() const { return strip_.signal; }
    void setBeatList(TBeatList* list);
    void setBeatClassification(TBeatClassification* classification);
    void setSelectedBeatId(int id);
    int getSelectedBeatId() const { return strip_.selectedBeatId; }
    void setStartTime(double t);
    double getStartTime() const { return strip_.startTime; }
    void setViewTime(double t);
    double getViewTime() const { return strip_.viewTime; }
    bool getVisibleChannel(int i) const;
    void setVisibleChannel(int i, bool on);
    int getVisibleChannelCount() const;
    void setInterpolateMode(TInterpolateMode mode);
    TInterpolateMode getInterpolateMode() const { return strip_.cubic ? imCubic : imLinear; }
    void setSampleMarks(bool on);
    void setHeightUnit(double mvPerCm);
    double getHeightUnit() const { return strip_.heightUnit; }
    // Moved by the Up and Down keys, in tenths of a centimetre.
    double getVerticalOffset() const { return strip_.verticalOffset; }
    void setSignalStart(double dateTime);
    double getSignalStart() const { return strip_.signalStart; }
    void setShowAnnotations(bool on);
    // c = -1 removes the label's colour.
    void setColorCode(const QString& label, int c);
    void setHighlight(double from, double to);
    double getHighlightStart() const { return strip_.highlightStart; }
    double getHighlightEnd() const { return strip_.highlightEnd; }
    // 1: the arrows, pages, Home, End and clicks select beats.
    void setSelectionMode(std::uint8_t mode) { selectionMode_ = mode; }
    std::uint8_t getSelectionMode() const { return selectionMode_; }

    void draw();
    void updateGraphic();
    void changed() override;
    void updateScroll();

    // The columns [left, right) the beat covers; (0, 0, 0, 0) outside the view.
    QRect section2graphic(const TBeat& beat) const;
    // The selected beat's columns when it is in view: where a menu opened
    // from the keyboard opens.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    const QImage& image() const { return graphic_; }
    // Completed draws, so owners and tests can tell whether a change redrew.
    int drawCount() const { return drawCount_; }

signals:
    void OnSelectBeat(QObject* sender);
    void OnKeyDown(QObject* sender, int key);
    void OnMouseDown(QObject* sender, Qt::MouseButton button, QPoint pos);
    void OnDblClick(QObject* sender);
    void OnEnter(QObject* sender);
    void OnExit(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollOnChange(int position) override;
    void wheelStep(bool forward, bool shift) override;
    bool wheelActive() const override { return strip_.signal != nullptr; }
    void focusMoved(bool in) override;

private:
    void selectionChanged();
    void zoom(double factor);
    void stepForward();
    void stepBack();
    void selectNext(bool forward);
    void pageDown();
    void pageUp();
    double duration() const { return strip_.duration(); }
    double step() const;

    holter::TEcgStripState strip_;
    QImage graphic_;
    std::uint8_t selectionMode_ = 0;
    int drawCount_ = 0;
};
