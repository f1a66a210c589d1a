#include "controls/ecgStrip.h"

#include "controls/chartFrame.h"
#include "controls/selectionBox.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/draw/gdiCanvas.h"
#include "platform/draw/tColor.h"
#include "platform/formatPattern.h"

#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr std::uint32_t kWhite = holter::tColor(255, 255, 255);
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kGridColor = holter::tColor(192, 192, 192);
constexpr std::uint32_t kSmallGridColor = holter::tColor(224, 224, 224);
constexpr std::uint32_t kHighlightColor = holter::tColor(224, 240, 240);
constexpr std::uint32_t kLabelColor = holter::tColor(128, 128, 128);
constexpr std::uint32_t kGapColor = holter::tColor(192, 192, 192);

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

QFont labelFont(bool bold)
{
    QFont f = holter::chartFont();
    f.setBold(bold);
    return f;
}

} // namespace

namespace holter {

namespace {

// One drawing of a view; the fields name the state's as the steps read them.
class Painter {
public:
    Painter(QImage& image, const TEcgStripState& state, bool hasFocus, const TFrameColors& colors)
        : graphic(image), c(image), st(state), focused(hasFocus), frame(colors), signal(state.signal),
          beatList(state.beatList), beatClassification(state.beatClassification),
          selectedBeatId(state.selectedBeatId), startTime(state.startTime), viewTime(state.viewTime),
          verticalOffset(state.verticalOffset), sampleMarks(state.sampleMarks),
          signalStart(state.signalStart), showAnnotations(state.showAnnotations),
          colorCodes(state.colorCodes), highlightStart(state.highlightStart),
          highlightEnd(state.highlightEnd)
    {
    }
    void run();

private:
    void clearGraphic();
    void drawHighlight();
    void drawSelection();
    void drawGrid();
    void drawSignal();
    void drawSignalExpanded();
    void drawSignalCompressed();
    void drawTimeLabels();
    void drawNameLabels();
    void drawAnnotation();
    std::vector<int> columnColors() const;

    QImage& graphic;
    GdiCanvas c;
    const TEcgStripState& st;
    const bool focused;
    const TFrameColors frame;
    TSignal* const signal;
    TBeatList* const beatList;
    TBeatClassification* const beatClassification;
    const int selectedBeatId;
    const double startTime, viewTime, verticalOffset;
    const bool sampleMarks;
    const double signalStart;
    const bool showAnnotations;
    const ColorCodeMap& colorCodes;
    const double highlightStart, highlightEnd;
};

void Painter::run()
{
    clearGraphic();
    drawHighlight();
    drawSelection();
    drawGrid();
    drawSignal();
    drawTimeLabels();
    drawNameLabels();
    if (showAnnotations)
        drawAnnotation();
}

void Painter::clearGraphic()
{
    c.fillRect(0, 0, graphic.width(), graphic.height(), kWhite);
}

void Painter::drawHighlight()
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

void Painter::drawSelection()
{
    if (!beatList || selectedBeatId < 0)
        return;
    TBeat beat;
    if (!beatList->getBeat(selectedBeatId, beat))
        return;
    const QRect r = st.section(beat, graphic.width(), graphic.height());
    const int l = r.left(), t = 0, rt = r.left() + r.width(), b = graphic.height();
    drawSelectionBox(c, l, t, rt, b, beat.valid, focused, frame);
}

void Painter::drawGrid()
{
    if (!signal || viewTime == 0)
        return;
    const EcgGeometry g = st.geometry(graphic.width(), graphic.height());
    const EcgGridMode mode = ecgGridMode(g.L);
    if (mode == EcgGridMode::none)
        return;
    const int W = g.W, H = g.H;
    if (mode == EcgGridMode::smallLines) {
        // Dotted: every other pixel along the line.
        for (int x : ecgGridPositions(g.S, W))
            for (int y = 0; y < H; y += 2)
                c.setPixel(x, y, kSmallGridColor);
        for (int y : ecgGridPositions(g.S, H))
            for (int x = 0; x < W; x += 2)
                c.setPixel(x, y, kSmallGridColor);
    } else if (mode == EcgGridMode::smallDots) {
        const std::vector<int> ys = ecgGridPositions(g.S, H);
        for (int x : ecgGridPositions(g.S, W))
            for (int y : ys)
                c.setPixel(x, y, kGridColor);
    }
    c.setPen(kGridColor);
    for (int x : ecgGridPositions(g.L, W))
        c.line(x, 0, x, H);
    for (int y : ecgGridPositions(g.L, H))
        c.line(0, y, W, y);
}

std::vector<int> Painter::columnColors() const
{
    const int W = graphic.width();
    std::vector<int> colors(static_cast<size_t>(W), -1);
    if (!beatList)
        return colors;
    forEachBeatInView(*beatList, startTime, startTime + viewTime, [&](const TBeat& beat) {
        if (!beat.valid)
            return;
        const int color = ecgBeatColor(beat, beatClassification, colorCodes);
        const QRect r = st.section(beat, graphic.width(), graphic.height());
        const int from = std::max(0, r.left());
        const int to = std::min(W, r.left() + r.width());
        for (int x = from; x < to; ++x)
            colors[static_cast<size_t>(x)] = color;
    });
    return colors;
}

void Painter::drawSignal()
{
    if (!signal)
        return;
    const int N = signal->timeToSample(viewTime);
    // No sample in view: the grid and labels stay, there is nothing to trace.
    if (N <= 0 || !sampleRangeUsable(signal->timeToSample(startTime), N))
        return;
    if (N < graphic.width())
        drawSignalExpanded();
    else
        drawSignalCompressed();
}

void Painter::drawSignalExpanded()
{
    const std::vector<int> visible = st.visibleList();
    if (viewTime == 0 || visible.empty())
        return;
    const EcgGeometry g = st.geometry(graphic.width(), graphic.height());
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
        const int base = ecgBaseline(g, verticalOffset, static_cast<int>(k));
        const long long mean = channelMean(*signal, ch, F, N);
        c.setPen(kBlack);
        if (!st.cubic) {
            for (int i = 0; i <= N; ++i)
                ys[static_cast<size_t>(i)] = ecgSampleY(base, signal->getSample(ch, F + i), mean, g.A, g.C, g.bits);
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
            int py = ecgCubicY(base, values[0], mean, g.A, g.C, g.bits);
            for (int j = 1; j < W; ++j) {
                if (beatList)
                    c.setPen(columnColor(j));
                const int ny = ecgCubicY(base, values[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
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
        const int base = ecgBaseline(g, verticalOffset, static_cast<int>(k));
        const long long mean = channelMean(*signal, ch, F, N);
        double x = 0.0;
        for (int i = 0; i < N; ++i) {
            const int y = ecgSampleY(base, signal->getSample(ch, F + i), mean, g.A, g.C, g.bits);
            const int xi = static_cast<int>(x);
            c.rectangle(xi - 1, y - 1, xi + 2, y + 2);
            x += D;
        }
    }
}

void Painter::drawSignalCompressed()
{
    const std::vector<int> visible = st.visibleList();
    if (viewTime == 0 || visible.empty())
        return;
    const EcgGeometry g = st.geometry(graphic.width(), graphic.height());
    const int W = g.W;
    std::vector<int> lo(static_cast<size_t>(W), 0), hi(static_cast<size_t>(W), 0);
    const std::vector<int> colors = columnColors();
    for (size_t k = 0; k < visible.size(); ++k) {
        const int ch = visible[k];
        const int base = ecgBaseline(g, verticalOffset, static_cast<int>(k));
        c.setPen(kBlack);
        signal->channels[ch]->getEnvelope(g.F, g.N, lo.data(), hi.data(), 0, W, false);
        long long sum = 0;
        for (int j = 0; j < W; ++j)
            sum += (lo[static_cast<size_t>(j)] + hi[static_cast<size_t>(j)]) >> 1;
        const long long mean = sum / W;
        for (int j = 0; j < W; ++j) {
            const int y1 = ecgSampleY(base, lo[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
            const int y2 = ecgSampleY(base, hi[static_cast<size_t>(j)], mean, g.A, g.C, g.bits);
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

void Painter::drawTimeLabels()
{
    const int W = graphic.width(), H = graphic.height();
    c.setFont(labelFont(true));
    c.setTextColor(kLabelColor);
    const QString pattern = QStringLiteral("00:00:00");
    const int T = c.textWidth(pattern), E = c.textHeight(pattern);
    if (signalStart > 0) {
        const QDate date = toQDateTime(signalStart + startTime / kSecondsPerDay).date();
        c.textOut(5, H - 2 * E - 5, holter::shortDateText(date));
    }
    for (const EcgTimeLabel& label : ecgTimeLabels(signalStart, startTime, viewTime, W, T))
        c.textOut(label.x, H - E - 5, ecgClockText(label.second));
}

void Painter::drawNameLabels()
{
    const std::vector<int> visible = st.visibleList();
    if (visible.empty())
        return;
    const EcgGeometry g = st.geometry(graphic.width(), graphic.height());
    c.setFont(labelFont(true));
    c.setTextColor(kLabelColor);
    const int top = chartTrunc(g.C * 0.1 * verticalOffset) + 10;
    for (size_t k = 0; k < visible.size(); ++k) {
        const QString name = QString::fromUtf8(signal->channels[visible[k]]->getName());
        if (!name.isEmpty())
            c.textOut(5, top + static_cast<int>(k) * g.B, name);
    }
}

void Painter::drawAnnotation()
{
    const std::vector<int> visible = st.visibleList();
    if (!signal || !beatList || visible.empty() || viewTime == 0)
        return;
    const EcgGeometry g = st.geometry(graphic.width(), graphic.height());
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
    forEachBeatInView(*beatList, startTime, startTime + viewTime, [&](const TBeat& beat) {
        if (!beat.valid)
            return;
        const double f = beat.getChannelValue(0, TChannelMeasure::Fiducial);
        const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
        const std::uint32_t color = ecgPrematurityColor(rr, beat.getGlobalValue(TGlobalMeasure::MeanRR));
        const int x = chartTrunc((f - startTime) * P);
        const int rrPixels = chartTrunc(rr * P) - 2;
        if (x >= 0 && x < W) {
            {
                // The canvas draws its own texts and ellipses with a painter of
                // its own, so this one must end before them.
                QPainter painter(&graphic);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QPen(fromTColor(color), 0));
                painter.setBrush(fromTColor(color));
                painter.drawPolygon(QPolygon({QPoint(x - 3, 2), QPoint(x, 10), QPoint(x + 3, 2)}));
            }
            if (P >= 150) {
                c.setPen(color);
                c.line(x - rrPixels, 5, x, 5);
                c.line(x - rrPixels, 6, x, 6);
                c.setTextColor(color);
                c.setBrush(kWhite);
                c.textOut(x - R - 5, 8, formatFloat(QStringLiteral(" RR 0.00 "), rr), true);
            }
        }
        if (P < 150)
            return;
        for (size_t k = 0; k < visible.size(); ++k) {
            const int ch = visible[k];
            const int base = ecgBaseline(g, verticalOffset, static_cast<int>(k));
            for (int wave = 0; wave < 5; ++wave) {
                const TChannelMeasure kind = kWaveMeasures[wave];
                const double t = beat.hasChannelValue(ch, kind) ? beat.getChannelValue(ch, kind) : startTime - 1.0;
                const int px = chartTrunc((t - startTime) * P);
                if (px < 0 || px >= W)
                    continue;
                const int v = signal->getSample(ch, signal->timeToSample(t));
                const int y = ecgSampleY(base, v, means[ch], g.A, g.C, g.bits);
                const std::uint32_t wc = kWaveColors[wave];
                c.setPen(wc);
                c.setBrush(wc);
                c.ellipse(px - 2, y - 2, px + 3, y + 3);
                c.setTextColor(wc);
                c.setBrush(kWhite);
                c.textOut(px - 2, y + 15, QString::fromLatin1(kWaveLetters[wave]), true);
            }
        }
    });
}

} // namespace

double TEcgStripState::duration() const { return signal ? signal->getDuration() : 0.0; }

std::vector<int> TEcgStripState::visibleList() const
{
    std::vector<int> out;
    if (!signal)
        return out;
    for (int c = 0; c < std::min(signal->channelCount, 4); ++c)
        if (visibleChannels[c])
            out.push_back(c);
    return out;
}

EcgGeometry TEcgStripState::geometry(int width, int height) const
{
    EcgGeometryInput in;
    in.width = width;
    in.height = height;
    in.viewTime = viewTime;
    in.startTime = startTime;
    in.heightUnit = heightUnit;
    in.verticalOffset = verticalOffset;
    in.visibleCount = visibleCount();
    if (signal) {
        in.hasSignal = true;
        in.samplesInView = signal->timeToSample(viewTime);
        in.firstSample = signal->timeToSample(startTime);
        in.minValue = signal->minValue;
        in.maxValue = signal->maxValue;
        in.resolutionBits = signal->resolutionBits;
    }
    return ecgGeometry(in);
}

QRect TEcgStripState::section(const TBeat& beat, int width, int height) const
{
    const double end = beat.time + beat.duration;
    if (end <= startTime || beat.time >= startTime + viewTime)
        return QRect(0, 0, 0, 0);
    const double P = width / viewTime;
    const double from = std::max(beat.time, startTime);
    const double to = std::min(end, startTime + viewTime);
    const int left = chartTrunc((from - startTime) * P);
    const int right = chartTrunc((to - startTime) * P);
    // QRect from its edges: right and bottom exclusive, as the columns are.
    return QRect(QPoint(left, 0), QPoint(right - 1, height - 1));
}

void drawEcgStrip(QImage& image, const TEcgStripState& state, bool focused, const TFrameColors& frame)
{
    if (image.isNull())
        return;
    Painter(image, state, focused, frame).run();
}

} // namespace holter
