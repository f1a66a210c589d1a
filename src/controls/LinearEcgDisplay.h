#pragma once
// The ECG strip: a time window of a signal drawn over ECG paper, one trace
// per visible channel, with time labels, channel names, a highlighted span,
// the selected beat and beat annotations; scrolled and zoomed with the
// scroll bar, keys, wheel and mouse.
#include "platform/draw/colorCodeMap.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class QScrollBar;
class TBeat;
class TBeatClassification;
class TBeatList;
class TChannel;
class TSignal;

namespace holter {
class GdiCanvas;
}

class TLinearEcgDisplay : public QWidget {
    Q_OBJECT
public:
    enum TInterpolateMode : std::uint8_t { imCubic = 0, imLinear = 1 };

    explicit TLinearEcgDisplay(QWidget* parent = nullptr);
    ~TLinearEcgDisplay() override;

    void setSignal(TSignal* s);
    void setBeatList(TBeatList* list);
    void setBeatClassification(TBeatClassification* classification);
    void setSelectedBeatId(int id);
    void setStartTime(double t);
    void setViewTime(double t);
    bool getVisibleChannel(int i) const;
    void setVisibleChannel(int i, bool on);
    int getVisibleChannelCount() const;
    void setInterpolateMode(TInterpolateMode mode);
    void setSampleMarks(bool on);
    void setHeightUnit(double mvPerCm);
    void setSignalStart(double dateTime);
    void setShowAnnotations(bool on);
    // c = -1 removes the label's colour.
    void setColorCode(const QString& label, int c);
    void setHighlight(double from, double to);

    void draw();
    void updateGraphic();
    void changed();
    void updateScroll();

    // The columns [left, right) the beat covers; (0, 0, 0, 0) outside the view.
    QRect section2graphic(const TBeat& beat) const;

    const QImage& image() const { return graphic; }
    QScrollBar* scrollBar() const { return scroll; }
    // Completed draws, so owners and tests can tell whether a change redrew.
    int drawCount() const { return drawCount_; }

    // Read by owners; selectionMode is set by them directly.
    TSignal* signal = nullptr;
    TBeatList* beatList = nullptr;
    TBeatClassification* beatClassification = nullptr;
    int selectedBeatId = -1;
    double startTime = 0.0;
    double viewTime = 10.0;
    bool visibleChannels[4] = {true, true, true, true};
    double verticalOffset = 0.0;
    QImage graphic;
    QScrollBar* scroll = nullptr; // child widget
    TInterpolateMode interpolateMode = imLinear;
    bool sampleMarks = false;
    double heightUnit = 1.0;
    std::uint8_t selectionMode = 0;
    double signalStart = 0.0;
    bool showAnnotations = true;
    holter::ColorCodeMap colorCodes;
    double highlightStart = 0.0, highlightEnd = 0.0;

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
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void scrollOnChange(int position);
    void selectionChanged();
    void zoom(double factor);
    void stepForward();
    void stepBack();
    void selectNext(bool forward);
    void pageDown();
    void pageUp();
    double duration() const;
    double step() const;

    void clearGraphic(holter::GdiCanvas& c);
    void drawHighlight(holter::GdiCanvas& c);
    void drawSelection(holter::GdiCanvas& c);
    void drawGrid(holter::GdiCanvas& c);
    void drawSignal(holter::GdiCanvas& c);
    void drawSignalExpanded(holter::GdiCanvas& c);
    void drawSignalCompressed(holter::GdiCanvas& c);
    void drawTimeLabels(holter::GdiCanvas& c);
    void drawNameLabels(holter::GdiCanvas& c);
    void drawAnnotation(holter::GdiCanvas& c);
    std::vector<int> columnColors() const;

    int drawCount_ = 0;
    int wheelRest_ = 0;
};

// The unit's cubic resampling: out[first .. first + columns - 1] from count
// raw samples of the channel starting at start. Nothing when count or
// columns is 0 or columns < count.
void resampleCubic(TChannel* channel, int start, int count, int first, int columns, double* out);

namespace holter {

// The layout every drawing step of the strip shares.
struct EcgGeometry {
    int W = 0, H = 0;
    double P = 0; // pixels per second
    double L = 0; // large box (0.2 s)
    double S = 0; // small box (0.04 s)
    int C = 0; // pixels per centimetre of grid
    int N = 0; // samples in view
    int F = 0; // first sample in view
    int V = 0; // visible channels
    int B = 0; // band height; 0 without a visible channel
    long long A = 0; // amplitude scale in 1/256 steps
    int bits = 0;
};

struct EcgGeometryInput {
    int width = 0, height = 0;
    double viewTime = 10, startTime = 0;
    double heightUnit = 1;
    double verticalOffset = 0;
    int visibleCount = 0;
    // From the signal (TSignal::timeToSample of viewTime and startTime).
    int samplesInView = 0, firstSample = 0;
    double minValue = 0, maxValue = 0;
    int resolutionBits = 0;
    bool hasSignal = false;
};
EcgGeometry ecgGeometry(const EcgGeometryInput& in);

// Baseline of the k-th visible channel.
int ecgBaseline(const EcgGeometry& g, double verticalOffset, int k);

// Pixel row of a raw sample: baseline - ((C * (((v - mean) * A) >> 8)) >> bits),
// in 64 bits with saturation, clamped to +-32767.
int ecgSampleY(int baseline, long long v, long long mean, long long A, int C, int bits);
// Row of a resampled value: the product formed in double, truncated, shifted.
int ecgCubicY(int baseline, double value, long long mean, long long A, int C, int bits);

// Large and small grid steps to draw for a large box of L pixels.
enum class EcgGridMode { none, largeOnly, smallDots, smallLines };
EcgGridMode ecgGridMode(double L);
// Pixels trunc(p + 0.5) of p = 0, step, 2 step, ... below limit.
std::vector<int> ecgGridPositions(double step, int limit);

// Seconds between time labels, for a label T pixels wide on a W-pixel strip.
int ecgTimeLabelStep(int T, double viewTime, int W);
// The label seconds of the view and their text "hh:mm:ss" (time of day,
// wrapped into 0 .. 24 h).
struct EcgTimeLabel {
    long long second;
    int x; // left edge before centring
};
std::vector<EcgTimeLabel> ecgTimeLabels(double signalStart, double startTime, double viewTime, int W,
                                        int T);
QString ecgClockText(long long second);

// Prematurity colour of a beat from its RR and mean RR (0x00BBGGRR).
std::uint32_t ecgPrematurityColor(double rr, double meanRR);

// Colour of a beat's class for the traces: 0 (black) unless its class has
// a type label with a colour code.
int ecgBeatColor(const TBeat& beat, TBeatClassification* classification, const ColorCodeMap& codes);

// Calls f(beat) for every beat of the list that starts before the view ends,
// from the one spanning `from` (else the first one after it).
template <class F>
void forEachBeatInView(TBeatList& list, double from, double to, F f);

} // namespace holter

#include "model/beat.h"

template <class F>
void holter::forEachBeatInView(TBeatList& list, double from, double to, F f)
{
    TBeat beat;
    bool found = list.findBeatAt(from, beat) || list.findBeatAfter(from, beat);
    // A list can hold no more beats than its count; the bound guards a list
    // whose next-beat walk does not advance.
    for (int guard = list.getCount(); found && beat.time < to && guard >= 0; --guard) {
        f(beat);
        found = list.getNextBeat(beat.index, beat);
    }
}
