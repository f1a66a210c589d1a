#include "controls/LinearEcgDisplay.h"

#include "controls/chartFrame.h"
#include "controls/controlInput.h"
#include "platform/dateTime.h"
#include "platform/formatPattern.h"
#include "platform/draw/gdiCanvas.h"
#include "platform/draw/tColor.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/ui/handlerGuard.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

using holter::GdiCanvas;
using holter::guarded;
using holter::HandlerGuard;
using holter::chartTrunc;

namespace {

constexpr std::uint32_t kWhite = holter::tColor(255, 255, 255);
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kGridColor = holter::tColor(192, 192, 192);
constexpr std::uint32_t kSmallGridColor = holter::tColor(224, 224, 224);
constexpr std::uint32_t kHighlightColor = holter::tColor(224, 240, 240);
constexpr std::uint32_t kLabelColor = holter::tColor(128, 128, 128);
constexpr std::uint32_t kGapColor = holter::tColor(192, 192, 192);
constexpr int kScrollHeight = 20;
constexpr int kMinImage = 40;
constexpr long long kRowLimit = 32767;

long long satMul(long long a, long long b)
{
    long long r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? LLONG_MIN : LLONG_MAX;
    return r;
}

long long satSub(long long a, long long b)
{
    long long r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? LLONG_MAX : LLONG_MIN;
    return r;
}

long long truncToLL(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return LLONG_MAX;
    if (d <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(d);
}

int shiftBits(int bits) { return std::clamp(bits, 0, 62); }

int rowFromDeflection(int baseline, long long deflection)
{
    deflection = std::clamp(deflection, -4 * kRowLimit, 4 * kRowLimit);
    return static_cast<int>(std::clamp(baseline - deflection, -kRowLimit, kRowLimit));
}

long long floorMod(long long a, long long b)
{
    long long r = a % b;
    return r < 0 ? r + b : r;
}

const char* const kWaveLetters[5] = {"P", "Q", "R", "S", "T"};
const std::uint32_t kWaveColors[5] = {holter::tColor(255, 0, 0), holter::tColor(0, 0, 255),
                                      holter::tColor(0, 128, 0), holter::tColor(128, 0, 0),
                                      holter::tColor(128, 0, 128)};

// Mean of the raw samples [first, first + count); count > 0.
long long channelMean(TSignal& signal, int channel, int first, int count)
{
    long long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += signal.getSample(channel, first + i);
    return sum / count;
}

// The samples around the view, first - 1 .. first + count + 1 (the cubic
// trace reads one before and two past it), and the end of that range have
// int indexes.
bool sampleRangeUsable(int first, int count)
{
    return first > INT_MIN && static_cast<long long>(first) + count + 2 <= INT_MAX;
}

} // namespace

// --- plain computation -----------------------------------------------------

namespace holter {

EcgGeometry ecgGeometry(const EcgGeometryInput& in)
{
    EcgGeometry g;
    g.W = in.width;
    g.H = in.height;
    g.P = in.width / in.viewTime;
    g.L = 0.2 * g.P;
    g.S = 0.2 * g.L;
    g.C = chartTrunc(2.0 * g.L);
    g.V = in.visibleCount;
    g.B = g.V > 0 ? g.H / g.V : 0;
    g.bits = in.resolutionBits;
    if (in.hasSignal) {
        g.N = in.samplesInView;
        g.F = in.firstSample;
        g.A = truncToLL((in.maxValue - in.minValue) * 256.0 / in.heightUnit);
    }
    return g;
}

int ecgBaseline(const EcgGeometry& g, double verticalOffset, int k)
{
    long long b = chartTrunc(g.C * 0.1 * verticalOffset + g.B / 2) + static_cast<long long>(k) * g.B;
    return static_cast<int>(std::clamp(b, -1000000000LL, 1000000000LL));
}

int ecgSampleY(int baseline, long long v, long long mean, long long A, int C, int bits)
{
    const long long scaled = satMul(satSub(v, mean), A) >> 8;
    return rowFromDeflection(baseline, satMul(C, scaled) >> shiftBits(bits));
}

int ecgCubicY(int baseline, double value, long long mean, long long A, int C, int bits)
{
    const double product = C * (value - static_cast<double>(mean)) * static_cast<double>(A) / 256.0;
    return rowFromDeflection(baseline, truncToLL(product) >> shiftBits(bits));
}

EcgGridMode ecgGridMode(double L)
{
    if (!(L >= 10))
        return EcgGridMode::none;
    if (L >= 50)
        return EcgGridMode::smallLines;
    if (L >= 20)
        return EcgGridMode::smallDots;
    return EcgGridMode::largeOnly;
}

std::vector<int> ecgGridPositions(double step, int limit)
{
    std::vector<int> out;
    if (!(step > 0) || !std::isfinite(step))
        return out;
    for (double p = 0; p < limit; p += step)
        out.push_back(chartPixel(p));
    return out;
}

int ecgTimeLabelStep(int T, double viewTime, int W)
{
    const double r = (T + 10) * viewTime / W;
    if (r <= 1)
        return 1;
    if (r <= 5)
        return 5;
    if (r <= 10)
        return 10;
    if (r <= 30)
        return 30;
    return 60;
}

std::vector<EcgTimeLabel> ecgTimeLabels(double signalStart, double startTime, double viewTime, int W,
                                        int T)
{
    std::vector<EcgTimeLabel> out;
    if (!(viewTime > 0) || W <= 0)
        return out;
    const long long step = ecgTimeLabelStep(T, viewTime, W);
    const double t0 = (signalStart - std::floor(signalStart)) * kSecondsPerDay + startTime;
    // Far beyond any recording the second counts would overflow.
    if (!(std::fabs(t0) < 1e15) || !(std::fabs(t0 + viewTime) < 1e15))
        return out;
    const long long floorT0 = truncToLL(std::floor(t0));
    // Rounded up to the step, as the integer division of the non-negative case.
    long long first = floorT0 >= 0 ? ((step + floorT0 - 1) / step) * step
                                   : -(((-floorT0) / step) * step);
    const long long last = truncToLL(std::floor(t0 + viewTime));
    // More labels than pixels would only overdraw one another.
    for (long long s = first, n = 0; s <= last && n <= W; s += step, ++n)
        out.push_back({s, chartTrunc(W * (static_cast<double>(s) - t0) / viewTime) - T / 2});
    return out;
}

QString ecgClockText(long long second)
{
    const long long s = floorMod(second, static_cast<long long>(kSecondsPerDay));
    return QString::asprintf("%2.2i:%2.2i:%2.2i", int(s / 3600), int((s / 60) % 60), int(s % 60));
}

std::uint32_t ecgPrematurityColor(double rr, double meanRR)
{
    double p = std::clamp(rr - meanRR, -0.5, 0.0);
    if (std::isnan(p))
        p = 0;
    const int k = static_cast<int>(-2.0 * p * 127);
    return tColor(2 * k, 127 - k, 0);
}

int ecgBeatColor(const TBeat& beat, TBeatClassification* classification, const ColorCodeMap& codes)
{
    if (!classification || beat.classId == 0)
        return 0;
    TBeatClass* cls = classification->getClass(beat.classId);
    if (!cls)
        return 0;
    const std::string& label = cls->label;
    const std::string key = label.substr(0, label.find('/'));
    return codes.color(key).value_or(0);
}

} // namespace holter

void resampleCubic(TChannel* channel, int start, int count, int first, int columns, double* out)
{
    if (count <= 0 || columns <= 0 || columns < count)
        return;
    std::vector<double> q(static_cast<size_t>(count) + 3);
    channel->signal->getSamples(channel->index, start - 1, count + 3, q.data());
    const int last = first + columns - 1;
    double d = 0, e = 0, f = 0, g = 0;
    auto coefficients = [&](int m) {
        const double p0 = q[m], p1 = q[m + 1], p2 = q[m + 2], p3 = q[m + 3];
        d = (p3 - 3 * p2 + 3 * p1 - p0) / 6;
        e = (p2 - 2 * p1 + p0 - 6 * m * d) / 2;
        f = (1 - 2.0 * m) * e + (p1 - p0) + (3.0 * m * (1 - m) - 1) * d;
        g = p0 - (m - 1.0) * f - (m - 1.0) * (m - 1.0) * e - (m - 1.0) * (m - 1.0) * (m - 1.0) * d;
    };
    auto cubic = [&](int i) {
        const double h = static_cast<double>(i - first) * count / columns;
        return g + h * f + h * h * e + h * h * h * d;
    };
    int i = first;
    int m = 0;
    coefficients(0);
    while (i < last && m < count) {
        coefficients(m);
        const int c = std::min(last, first + static_cast<int>(static_cast<long long>(columns) * (m + 1) / count));
        for (; i < c; ++i)
            out[i] = cubic(i);
        ++m;
    }
    // The last column continues the last segment's cubic rather than
    // dropping to raw 0, which drew a spike at the right edge.
    for (; i <= last; ++i)
        out[i] = cubic(i);
}

// --- the control -----------------------------------------------------------

TLinearEcgDisplay::TLinearEcgDisplay(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroll = new QScrollBar(Qt::Horizontal, this);
    scroll->setRange(0, 0);
    scroll->setFocusPolicy(Qt::NoFocus);
    // A wheel turned over the bar steps or zooms the strip as anywhere else
    // on it, rather than moving the bar by its own lines or pages.
    scroll->installEventFilter(this);
    connect(scroll, &QScrollBar::valueChanged, this,
            [this](int position) {
                guarded(HandlerGuard::logging("TLinearEcgDisplay::scrollOnChange"),
                        [&] { scrollOnChange(position); });
            });
}

TLinearEcgDisplay::~TLinearEcgDisplay() = default;

double TLinearEcgDisplay::duration() const { return signal ? signal->getDuration() : 0.0; }

double TLinearEcgDisplay::step() const { return viewTime > 1 ? viewTime * 0.1 : 1.0; }

void TLinearEcgDisplay::setSignal(TSignal* s)
{
    signal = s;
    updateScroll();
    changed();
}

void TLinearEcgDisplay::setBeatList(TBeatList* list)
{
    beatList = list;
    changed();
}

void TLinearEcgDisplay::setBeatClassification(TBeatClassification* classification)
{
    beatClassification = classification;
    changed();
}

void TLinearEcgDisplay::setSelectedBeatId(int id)
{
    if (id == selectedBeatId)
        return;
    selectedBeatId = id;
    changed();
    selectionChanged();
}

void TLinearEcgDisplay::setStartTime(double t)
{
    startTime = t;
    changed();
}

void TLinearEcgDisplay::setViewTime(double t)
{
    if (!(t >= 0.1))
        return;
    viewTime = t;
    changed();
}

bool TLinearEcgDisplay::getVisibleChannel(int i) const { return i >= 0 && i < 4 && visibleChannels[i]; }

void TLinearEcgDisplay::setVisibleChannel(int i, bool on)
{
    if (i < 0 || i >= 4 || visibleChannels[i] == on)
        return;
    visibleChannels[i] = on;
    changed();
}

int TLinearEcgDisplay::getVisibleChannelCount() const
{
    if (!signal)
        return 0;
    int n = 0;
    for (int i = 0; i < std::min(signal->channelCount, 4); ++i)
        n += visibleChannels[i];
    return n;
}

void TLinearEcgDisplay::setInterpolateMode(TInterpolateMode mode)
{
    interpolateMode = mode;
    changed();
}

void TLinearEcgDisplay::setSampleMarks(bool on)
{
    sampleMarks = on;
    changed();
}

void TLinearEcgDisplay::setHeightUnit(double mvPerCm)
{
    // A scale of zero or below has no meaning and would divide by zero.
    if (!(mvPerCm > 0))
        return;
    heightUnit = mvPerCm;
    changed();
}

void TLinearEcgDisplay::setSignalStart(double dateTime)
{
    signalStart = dateTime;
    changed();
}

void TLinearEcgDisplay::setShowAnnotations(bool on)
{
    showAnnotations = on;
    changed();
}

void TLinearEcgDisplay::setColorCode(const QString& label, int c)
{
    const std::string name = label.toStdString();
    if (c == -1)
        colorCodes.remove(name);
    else
        colorCodes.set(name, c);
    changed();
}

void TLinearEcgDisplay::setHighlight(double from, double to)
{
    highlightStart = from;
    highlightEnd = to;
    changed();
}

// --- scroll bar and redraw ---------------------------------------------------

void TLinearEcgDisplay::changed()
{
    scroll->setSingleStep(viewTime > 1 ? chartTrunc(viewTime) : 1);
    scroll->setPageStep(std::max(1, chartTrunc(viewTime * 10)));
    const double d = duration();
    // valueChanged fires inside these calls when the bar clamps its position.
    scroll->setMaximum(signal && d > viewTime ? std::max(0, chartTrunc((d - viewTime + 1) * 10)) : 0);
    scroll->setValue(chartTrunc(startTime * 10));
    updateGraphic();
}

void TLinearEcgDisplay::updateScroll()
{
    const double d = duration();
    scroll->setMaximum(signal && d > viewTime ? std::max(0, chartTrunc((d - viewTime) * 10)) : 0);
}

void TLinearEcgDisplay::scrollOnChange(int position)
{
    if (chartTrunc(startTime * 10) == position)
        return;
    startTime = position * 0.1;
    changed();
}

void TLinearEcgDisplay::updateGraphic()
{
    draw();
    repaint();
}

void TLinearEcgDisplay::selectionChanged() { emit OnSelectBeat(this); }

void TLinearEcgDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, graphic);
}

void TLinearEcgDisplay::resizeEvent(QResizeEvent*)
{
    scroll->setGeometry(0, height() - kScrollHeight, width(), kScrollHeight);
    graphic = QImage(std::max(width(), kMinImage), std::max(height(), kMinImage) - kScrollHeight,
                     QImage::Format_RGB32);
    guarded(HandlerGuard::logging("TLinearEcgDisplay::resize"), [&] { draw(); });
}

QRect TLinearEcgDisplay::section2graphic(const TBeat& beat) const
{
    const double end = beat.time + beat.duration;
    if (end <= startTime || beat.time >= startTime + viewTime)
        return QRect(0, 0, 0, 0);
    const double P = graphic.width() / viewTime;
    const double from = std::max(beat.time, startTime);
    const double to = std::min(end, startTime + viewTime);
    const int left = chartTrunc((from - startTime) * P);
    const int right = chartTrunc((to - startTime) * P);
    // QRect from its edges: right and bottom exclusive, as the columns are.
    return QRect(QPoint(left, 0), QPoint(right - 1, graphic.height() - 1));
}

// --- drawing -----------------------------------------------------------------

namespace {
holter::EcgGeometry geometryOf(const TLinearEcgDisplay& d)
{
    holter::EcgGeometryInput in;
    in.width = d.graphic.width();
    in.height = d.graphic.height();
    in.viewTime = d.viewTime;
    in.startTime = d.startTime;
    in.heightUnit = d.heightUnit;
    in.verticalOffset = d.verticalOffset;
    in.visibleCount = d.getVisibleChannelCount();
    if (d.signal) {
        in.hasSignal = true;
        in.samplesInView = d.signal->timeToSample(d.viewTime);
        in.firstSample = d.signal->timeToSample(d.startTime);
        in.minValue = d.signal->minValue;
        in.maxValue = d.signal->maxValue;
        in.resolutionBits = d.signal->resolutionBits;
    }
    return holter::ecgGeometry(in);
}

// Visible channel numbers in channel order.
std::vector<int> visibleList(const TLinearEcgDisplay& d)
{
    std::vector<int> out;
    if (!d.signal)
        return out;
    for (int c = 0; c < std::min(d.signal->channelCount, 4); ++c)
        if (d.visibleChannels[c])
            out.push_back(c);
    return out;
}

QFont labelFont(bool bold)
{
    QFont f = holter::chartFont();
    f.setBold(bold);
    return f;
}
} // namespace

void TLinearEcgDisplay::draw()
{
    if (graphic.isNull())
        return;
    GdiCanvas c(graphic);
    clearGraphic(c);
    drawHighlight(c);
    drawSelection(c);
    drawGrid(c);
    drawSignal(c);
    drawTimeLabels(c);
    drawNameLabels(c);
    if (showAnnotations)
        drawAnnotation(c);
    ++drawCount_;
}

void TLinearEcgDisplay::clearGraphic(GdiCanvas& c)
{
    c.fillRect(0, 0, graphic.width(), graphic.height(), kWhite);
}

void TLinearEcgDisplay::drawHighlight(GdiCanvas& c)
{
    if (!signal || viewTime == 0 || !(highlightEnd > highlightStart))
        return;
    const double P = graphic.width() / viewTime;
    const double from = std::max(highlightStart, startTime);
    const double to = std::min(highlightEnd, startTime + viewTime);
    const int x1 = chartTrunc((from - startTime) * P);
    const int x2 = chartTrunc((to - startTime) * P);
    if (x2 > x1)
        c.fillRect(x1, 0, x2, graphic.height(), kHighlightColor);
}

void TLinearEcgDisplay::drawSelection(GdiCanvas& c)
{
    if (!beatList || selectedBeatId < 0)
        return;
    TBeat beat;
    if (!beatList->getBeat(selectedBeatId, beat))
        return;
    const QRect r = section2graphic(beat);
    const int l = r.left(), t = 0, rt = r.left() + r.width(), b = graphic.height();
    holter::drawSelectionBox(c, l, t, rt, b, beat.valid, hasFocus(), holter::frameColors(*this));
}

void TLinearEcgDisplay::drawGrid(GdiCanvas& c)
{
    if (!signal || viewTime == 0)
        return;
    const holter::EcgGeometry g = geometryOf(*this);
    const holter::EcgGridMode mode = holter::ecgGridMode(g.L);
    if (mode == holter::EcgGridMode::none)
        return;
    const int W = g.W, H = g.H;
    if (mode == holter::EcgGridMode::smallLines) {
        // Dotted: every other pixel along the line.
        for (int x : holter::ecgGridPositions(g.S, W))
            for (int y = 0; y < H; y += 2)
                c.setPixel(x, y, kSmallGridColor);
        for (int y : holter::ecgGridPositions(g.S, H))
            for (int x = 0; x < W; x += 2)
                c.setPixel(x, y, kSmallGridColor);
    } else if (mode == holter::EcgGridMode::smallDots) {
        const std::vector<int> ys = holter::ecgGridPositions(g.S, H);
        for (int x : holter::ecgGridPositions(g.S, W))
            for (int y : ys)
                c.setPixel(x, y, kGridColor);
    }
    c.setPen(kGridColor);
    for (int x : holter::ecgGridPositions(g.L, W))
        c.line(x, 0, x, H);
    for (int y : holter::ecgGridPositions(g.L, H))
        c.line(0, y, W, y);
}

std::vector<int> TLinearEcgDisplay::columnColors() const
{
    const int W = graphic.width();
    std::vector<int> colors(static_cast<size_t>(W), -1);
    if (!beatList)
        return colors;
    holter::forEachBeatInView(*beatList, startTime, startTime + viewTime, [&](const TBeat& beat) {
        if (!beat.valid)
            return;
        const int color = holter::ecgBeatColor(beat, beatClassification, colorCodes);
        const QRect r = section2graphic(beat);
        const int from = std::max(0, r.left());
        const int to = std::min(W, r.left() + r.width());
        for (int x = from; x < to; ++x)
            colors[static_cast<size_t>(x)] = color;
    });
    return colors;
}

void TLinearEcgDisplay::drawSignal(GdiCanvas& c)
{
    if (!signal)
        return;
    const int N = signal->timeToSample(viewTime);
    // No sample in view: the grid and labels stay, there is nothing to trace.
    if (N <= 0 || !sampleRangeUsable(signal->timeToSample(startTime), N))
        return;
    if (N < graphic.width())
        drawSignalExpanded(c);
    else
        drawSignalCompressed(c);
}

void TLinearEcgDisplay::drawSignalExpanded(GdiCanvas& c)
{
    const std::vector<int> visible = visibleList(*this);
    if (viewTime == 0 || visible.empty())
        return;
    const holter::EcgGeometry g = geometryOf(*this);
    const int W = g.W, N = g.N, F = g.F;
    const std::vector<int> colors = columnColors();
    auto columnColor = [&](int x) {
        const int col = colors[static_cast<size_t>(std::clamp(x, 0, W - 1))];
        return col == -1 ? kGapColor : static_cast<std::uint32_t>(col);
    };
    const double D = static_cast<double>(W) / N;
    std::vector<int> ys(static_cast<size_t>(N) + 1);
    for (size_t k = 0; k < visible.size(); ++k) {
        const int ch = visible[k];
        const int base = holter::ecgBaseline(g, verticalOffset, static_cast<int>(k));
        const long long mean = channelMean(*signal, ch, F, N);
        c.setPen(kBlack);
        if (interpolateMode == imLinear) {
            for (int i = 0; i <= N; ++i)
                ys[static_cast<size_t>(i)] = holter::ecgSampleY(base, signal->getSample(ch, F + i), mean, g.A, g.C, g.bits);
            double x = 0.0;
            int px = 0, py = ys[0];
            for (int i = 0; i < N; ++i) {
                if (beatList)
                    c.setPen(columnColor(static_cast<int>(x)));
                x += D;
                const int nx = static_cast<int>(x), ny = ys[static_cast<size_t>(i) + 1];
                c.line(px, py, nx, ny);
                px = nx;
                py = ny;
            }
        } else {
            std::vector<double> values(static_cast<size_t>(W), 0.0);
            resampleCubic(signal->channels[ch].get(), F, N, 0, W, values.data());
            int py = holter::ecgCubicY(base, values[0], mean, g.A, g.C, g.bits);
            for (int j = 1; j < W; ++j) {
                if (beatList)
                    c.setPen(columnColor(j));
                const int ny = holter::ecgCubicY(base, values[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
                c.line(j - 1, py, j, ny);
                py = ny;
            }
        }
    }
    if (!sampleMarks || D < 4.0)
        return;
    c.setBrush(kWhite);
    c.setPen(kBlack);
    for (size_t k = 0; k < visible.size(); ++k) {
        const int ch = visible[k];
        const int base = holter::ecgBaseline(g, verticalOffset, static_cast<int>(k));
        const long long mean = channelMean(*signal, ch, F, N);
        double x = 0.0;
        for (int i = 0; i < N; ++i) {
            const int y = holter::ecgSampleY(base, signal->getSample(ch, F + i), mean, g.A, g.C, g.bits);
            const int xi = static_cast<int>(x);
            c.rectangle(xi - 1, y - 1, xi + 2, y + 2);
            x += D;
        }
    }
}

void TLinearEcgDisplay::drawSignalCompressed(GdiCanvas& c)
{
    const std::vector<int> visible = visibleList(*this);
    if (viewTime == 0 || visible.empty())
        return;
    const holter::EcgGeometry g = geometryOf(*this);
    const int W = g.W;
    std::vector<int> lo(static_cast<size_t>(W), 0), hi(static_cast<size_t>(W), 0);
    const std::vector<int> colors = columnColors();
    for (size_t k = 0; k < visible.size(); ++k) {
        const int ch = visible[k];
        const int base = holter::ecgBaseline(g, verticalOffset, static_cast<int>(k));
        c.setPen(kBlack);
        signal->channels[ch]->getEnvelope(g.F, g.N, lo.data(), hi.data(), 0, W, false);
        long long sum = 0;
        for (int j = 0; j < W; ++j)
            sum += (lo[static_cast<size_t>(j)] + hi[static_cast<size_t>(j)]) >> 1;
        const long long mean = sum / W;
        for (int j = 0; j < W; ++j) {
            const int y1 = holter::ecgSampleY(base, lo[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
            const int y2 = holter::ecgSampleY(base, hi[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
            if (beatList) {
                const int col = colors[static_cast<size_t>(j)];
                c.setPen(col == -1 ? kGapColor : static_cast<std::uint32_t>(col));
            }
            if (y1 == y2)
                c.penPixel(j, y1);
            else
                c.line(j, y1, j, y2);
        }
    }
}

void TLinearEcgDisplay::drawTimeLabels(GdiCanvas& c)
{
    const int W = graphic.width(), H = graphic.height();
    c.setFont(labelFont(true));
    c.setTextColor(kLabelColor);
    const QString pattern = QStringLiteral("00:00:00");
    const int T = c.textWidth(pattern), E = c.textHeight(pattern);
    if (signalStart > 0) {
        const QDate date = holter::toQDateTime(signalStart + startTime / holter::kSecondsPerDay).date();
        c.textOut(5, H - 2 * E - 5, QLocale().toString(date, QLocale::ShortFormat));
    }
    for (const holter::EcgTimeLabel& label : holter::ecgTimeLabels(signalStart, startTime, viewTime, W, T))
        c.textOut(label.x, H - E - 5, holter::ecgClockText(label.second));
}

void TLinearEcgDisplay::drawNameLabels(GdiCanvas& c)
{
    const std::vector<int> visible = visibleList(*this);
    if (visible.empty())
        return;
    const holter::EcgGeometry g = geometryOf(*this);
    c.setFont(labelFont(true));
    c.setTextColor(kLabelColor);
    const int top = chartTrunc(g.C * 0.1 * verticalOffset) + 10;
    for (size_t k = 0; k < visible.size(); ++k) {
        const QString name = QString::fromUtf8(signal->channels[visible[k]]->getName());
        if (!name.isEmpty())
            c.textOut(5, top + static_cast<int>(k) * g.B, name);
    }
}

void TLinearEcgDisplay::drawAnnotation(GdiCanvas& c)
{
    const std::vector<int> visible = visibleList(*this);
    if (!signal || !beatList || visible.empty() || viewTime == 0)
        return;
    const holter::EcgGeometry g = geometryOf(*this);
    // Without a sample in view the means are undefined; the marks sit on
    // traces that are not drawn either.
    if (g.N <= 0 || !sampleRangeUsable(g.F, g.N))
        return;
    const int W = g.W;
    const double P = g.P;
    c.setFont(labelFont(false));
    const int R = c.textWidth(QStringLiteral(" RR 0.00 "));
    long long means[4] = {0, 0, 0, 0};
    if (P >= 150)
        for (int ch = 0; ch < std::min(signal->channelCount, 4); ++ch)
            means[ch] = channelMean(*signal, ch, g.F, g.N);
    holter::forEachBeatInView(*beatList, startTime, startTime + viewTime, [&](const TBeat& beat) {
        if (!beat.valid)
            return;
        const double f = beat.getChannelValue(0, 0);
        const double rr = beat.getGlobalValue(0);
        const std::uint32_t color = holter::ecgPrematurityColor(rr, beat.getGlobalValue(1));
        const int x = chartTrunc((f - startTime) * P);
        const int rrPixels = chartTrunc(rr * P) - 2;
        if (x >= 0 && x < W) {
            {
                // The canvas draws its own texts and ellipses with a painter of
                // its own, so this one must end before them.
                QPainter painter(&graphic);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QPen(holter::fromTColor(color), 0));
                painter.setBrush(holter::fromTColor(color));
                painter.drawPolygon(QPolygon({QPoint(x - 3, 2), QPoint(x, 10), QPoint(x + 3, 2)}));
            }
            if (P >= 150) {
                c.setPen(color);
                c.line(x - rrPixels, 5, x, 5);
                c.line(x - rrPixels, 6, x, 6);
                c.setTextColor(color);
                c.setBrush(kWhite);
                c.textOut(x - R - 5, 8, holter::formatFloat(QStringLiteral(" RR 0.00 "), rr), true);
            }
        }
        if (P < 150)
            return;
        for (size_t k = 0; k < visible.size(); ++k) {
            const int ch = visible[k];
            const int base = holter::ecgBaseline(g, verticalOffset, static_cast<int>(k));
            for (int kind = 1; kind <= 5; ++kind) {
                const double t = beat.hasChannelValue(ch, kind) ? beat.getChannelValue(ch, kind) : startTime - 1.0;
                const int px = chartTrunc((t - startTime) * P);
                if (px < 0 || px >= W)
                    continue;
                const int v = signal->getSample(ch, signal->timeToSample(t));
                const int y = holter::ecgSampleY(base, v, means[ch], g.A, g.C, g.bits);
                const std::uint32_t wc = kWaveColors[kind - 1];
                c.setPen(wc);
                c.setBrush(wc);
                c.ellipse(px - 2, y - 2, px + 3, y + 3);
                c.setTextColor(wc);
                c.setBrush(kWhite);
                c.textOut(px - 2, y + 15, QString::fromLatin1(kWaveLetters[kind - 1]), true);
            }
        }
    });
}

// --- navigation --------------------------------------------------------------

void TLinearEcgDisplay::zoom(double factor)
{
    const double centre = startTime + viewTime * 0.5;
    viewTime *= factor;
    startTime = centre - viewTime * 0.5;
    changed();
}

void TLinearEcgDisplay::stepForward()
{
    const double d = duration();
    if (startTime + viewTime >= d - step())
        setStartTime(d - viewTime);
    else
        setStartTime(startTime + step());
}

void TLinearEcgDisplay::stepBack()
{
    if (startTime > step())
        setStartTime(startTime - step());
    else
        setStartTime(0);
}

void TLinearEcgDisplay::selectNext(bool forward)
{
    if (selectedBeatId < 0)
        return;
    TBeat beat;
    bool found = forward ? beatList->getNextBeat(selectedBeatId, beat)
                         : beatList->getPreviousBeat(selectedBeatId, beat);
    for (int guard = beatList->getCount(); found && !beat.valid && guard >= 0; --guard)
        found = forward ? beatList->getNextBeat(beat.index, beat) : beatList->getPreviousBeat(beat.index, beat);
    if (!found || !beat.valid)
        return;
    selectedBeatId = beat.index;
    if (forward) {
        if (startTime + viewTime < beat.time + beat.duration)
            startTime = beat.time + beat.duration - viewTime;
    } else if (beat.time < startTime) {
        startTime = beat.time;
    }
    changed();
    selectionChanged();
}

void TLinearEcgDisplay::pageDown()
{
    bool selected = false;
    if (selectionMode == 1 && beatList) {
        TBeat beat;
        if (beatList->findBeatBefore(startTime + 2 * viewTime, beat)) {
            selected = selectedBeatId != beat.index;
            selectedBeatId = beat.index;
            selectionChanged();
        }
    }
    int steps = 0;
    for (; steps < 5 && startTime + viewTime <= duration(); ++steps)
        setStartTime(startTime + 0.2 * viewTime);
    // At the end of the recording the new selection still has to be shown.
    if (steps == 0 && selected)
        changed();
}

void TLinearEcgDisplay::pageUp()
{
    bool selected = false;
    if (selectionMode == 1 && beatList) {
        TBeat beat;
        if (beatList->findBeatAfter(startTime - viewTime, beat)) {
            selected = selectedBeatId != beat.index;
            selectedBeatId = beat.index;
            selectionChanged();
        }
    }
    int steps = 0;
    for (; steps < 5 && startTime > 0; ++steps)
        setStartTime(startTime - 0.2 * viewTime);
    if (steps == 0 && selected)
        changed();
}

void TLinearEcgDisplay::keyPressEvent(QKeyEvent* event)
{
    if (!signal) {
        event->ignore();
        return;
    }
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    const bool selecting = selectionMode == 1 && beatList;
    guarded(HandlerGuard::logging("TLinearEcgDisplay::keyDown"), [&] {
        switch (key) {
        case Qt::Key_Plus:
            if (keypad && viewTime > 1)
                zoom(0.75);
            break;
        case Qt::Key_Minus:
            if (keypad && viewTime < 60)
                zoom(1.5);
            break;
        case Qt::Key_PageDown:
            pageDown();
            break;
        case Qt::Key_PageUp:
            pageUp();
            break;
        case Qt::Key_Home:
            setStartTime(0);
            if (selecting) {
                selectedBeatId = 0;
                selectionChanged();
            }
            changed();
            break;
        case Qt::Key_End:
            setStartTime(duration() - viewTime);
            if (selecting) {
                selectedBeatId = beatList->getCount() - 1;
                selectionChanged();
            }
            changed();
            break;
        case Qt::Key_Up:
            verticalOffset -= 1;
            changed();
            break;
        case Qt::Key_Down:
            verticalOffset += 1;
            changed();
            break;
        case Qt::Key_Right:
            if (selecting)
                selectNext(true);
            else
                stepForward();
            break;
        case Qt::Key_Left:
            if (selecting)
                selectNext(false);
            else
                stepBack();
            break;
        default:
            // Not the strip's key: the parent (a dialog's Esc, say) may want it.
            event->ignore();
            break;
        }
    });
    emit OnKeyDown(this, key);
}

void TLinearEcgDisplay::mousePressEvent(QMouseEvent* event)
{
    emit OnMouseDown(this, event->button(), event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    if (selectionMode != 1 || !beatList || width() <= 0)
        return;
    guarded(HandlerGuard::logging("TLinearEcgDisplay::mouseDown"), [&] {
        const double t = event->position().x() * viewTime / width() + startTime;
        TBeat beat;
        if (beatList->findBeatAt(t, beat) && beat.index != selectedBeatId) {
            selectedBeatId = beat.index;
            changed();
            selectionChanged();
        }
    });
}

void TLinearEcgDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The old toolkit delivered a press before every double click.
    mousePressEvent(event);
    emit OnDblClick(this);
}

void TLinearEcgDisplay::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!signal)
        return;
    const QPoint delta = event->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    guarded(HandlerGuard::logging("TLinearEcgDisplay::wheel"), [&] {
        while (wheelRest_ >= 120 || wheelRest_ <= -120) {
            const bool up = wheelRest_ > 0;
            wheelRest_ += up ? -120 : 120;
            if (shift) {
                if (up && viewTime > 1)
                    zoom(0.75);
                else if (!up && viewTime < 60)
                    zoom(1.5);
            } else if (up) {
                stepForward();
            } else {
                stepBack();
            }
        }
    });
}

bool TLinearEcgDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TLinearEcgDisplay::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit OnEnter(this);
    guarded(HandlerGuard::logging("TLinearEcgDisplay::focusIn"), [&] { changed(); });
}

void TLinearEcgDisplay::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit OnExit(this);
    guarded(HandlerGuard::logging("TLinearEcgDisplay::focusOut"), [&] { changed(); });
}
