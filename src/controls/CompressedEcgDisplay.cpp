#include "controls/CompressedEcgDisplay.h"

#include "controls/chartFrame.h"
#include "controls/controlInput.h"
#include "controls/selectionBox.h"
#include "model/beat.h"
#include "model/signal.h"
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/draw/gdiCanvas.h"
#include "platform/draw/tColor.h"
#include "platform/ui/handlerGuard.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

using namespace holter;

namespace {
constexpr int kScrollWidth = 20;
constexpr std::uint32_t kLeadOffGreen = 0x00FF00;
constexpr std::uint32_t kLabelGrey = 0x808080;
} // namespace

TCompressedEcgDisplay::TCompressedEcgDisplay(QWidget* parent) : TScrollingControl(Qt::Vertical, parent)
{
    // Focus comes from a left click only (and the tab key), never a right click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroll_->setRange(0, lineCount);
    scroll_->setPageStep(lineCount);
    graphic = QImage(80, 100, QImage::Format_RGB32);
    graphic.fill(Qt::white);
}

double TCompressedEcgDisplay::duration() const { return signal ? signal->getDuration() : 0.0; }

void TCompressedEcgDisplay::setSignal(TSignal* s)
{
    signal = s;
    traces.invalidate();
    startTime = 0;
    updateScroll();
    changed();
}

void TCompressedEcgDisplay::setBeatList(TBeatList* list)
{
    beatList = list;
    changed();
}

void TCompressedEcgDisplay::setBeatClassification(TBeatClassification* classification)
{
    beatClassification = classification;
    changed();
}

void TCompressedEcgDisplay::setStartTime(double t)
{
    startTime = t;
    changed();
}

void TCompressedEcgDisplay::setLineLength(double t)
{
    if (t < 10)
        return;
    lineLength = t;
    updateScroll();
    changed();
}

void TCompressedEcgDisplay::setLineCount(int n)
{
    if (n <= 0)
        return;
    lineCount = n;
    updateScroll();
    changed();
}

void TCompressedEcgDisplay::setVisibleChannel(int i, bool on)
{
    if (visibleChannels[i] == on)
        return;
    visibleChannels[i] = on;
    changed();
}

int TCompressedEcgDisplay::getVisibleChannelCount() const
{
    if (!signal)
        return 0;
    int n = 0;
    for (int i = 0; i < std::min(signal->channelCount, 4); ++i)
        n += visibleChannels[i] ? 1 : 0;
    return n;
}

void TCompressedEcgDisplay::setSignalStart(double dateTime)
{
    signalStart = dateTime;
    changed();
}

void TCompressedEcgDisplay::setColorCode(const std::string& label, int c)
{
    holter::setColorCode(colorCodes, label, c);
    changed();
}

void TCompressedEcgDisplay::updateScroll()
{
    if (!signal)
        return;
    // Moving the bar to 0 moves the page there through scrollOnChange.
    scroll_->setValue(0);
    scroll_->setMaximum(pageScrollMaximum(recordingLines(duration(), lineLength), lineCount));
}

void TCompressedEcgDisplay::changed()
{
    const int lines = signal ? recordingLines(duration(), lineLength) : 0;
    scroll_->setPageStep(lineCount);
    scroll_->setMaximum(pageScrollMaximum(lines, lineCount));
    const double line = std::floor(startTime / lineLength);
    scroll_->setValue(std::isfinite(line) ? static_cast<int>(std::clamp(line, -1e9, 1e9)) : 0);
    updateGraphic();
}

void TCompressedEcgDisplay::scrollOnChange(int position)
{
    startTime = position * lineLength;
    changed();
}

void TCompressedEcgDisplay::updateGraphic()
{
    draw();
    if (isVisible())
        repaint();
}

TPageGeometry TCompressedEcgDisplay::pageGeometry() const
{
    TPageGeometry g;
    g.startTime = startTime;
    g.lineLength = lineLength;
    g.lineCount = lineCount;
    g.width = graphic.width();
    g.lineHeight = lineHeight();
    return g;
}

TPageRect TCompressedEcgDisplay::section2graphic(const TBeat& beat) const
{
    return pageGeometry().section(beat.time, beat.duration);
}

void TCompressedEcgDisplay::draw()
{
    clearGraphic();
    drawSelection();
    drawSignal();
    drawTimeLabels();
}

void TCompressedEcgDisplay::clearGraphic() { graphic.fill(Qt::white); }

void TCompressedEcgDisplay::drawSelection()
{
    if (!beatList || selectedBeatId < 0)
        return;
    TBeat beat;
    if (!beatList->getBeat(selectedBeatId, beat))
        return;
    const TPageRect r = section2graphic(beat);
    GdiCanvas c(graphic);
    const TFrameColors frame = frameColors(*this);
    const bool focus = hasFocus();
    if (r.right < r.left) {
        const int middle = (r.top + r.bottom) / 2;
        drawSelectionBox(c, r.left, r.top, graphic.width() + 3, middle, beat.valid, focus, frame);
        drawSelectionBox(c, -3, middle, r.right, r.bottom, beat.valid, focus, frame);
    } else {
        drawSelectionBox(c, r.left, r.top, r.right, r.bottom, beat.valid, focus, frame);
    }
}

void TCompressedEcgDisplay::drawSignal()
{
    const int visible = getVisibleChannelCount();
    const int w = graphic.width();
    const int lh = lineHeight();
    if (!signal || visible == 0 || lh < 1 || w < 1)
        return;
    const int ch = lh / visible;
    const int first = signal->timeToSample(startTime);
    const int n = signal->timeToSample(lineLength);
    // Every sample index the page reads, up to a line past its end, must be
    // an int; a page further out holds no samples anyway.
    if (n < 1 || first == INT_MIN
        || static_cast<long long>(first) + (static_cast<long long>(lineCount) + 1) * n + 1 > INT_MAX)
        return;
    unsigned mask = 0;
    for (int i = 0; i < std::min(signal->channelCount, 4); ++i)
        if (visibleChannels[i])
            mask |= 1u << i;
    traces.prepare(signal, first, n, lineCount, w, mask);
    std::vector<int> colors;
    if (beatList)
        colors = pageBeatColors(beatList, beatClassification, colorCodes, pageGeometry());
    auto columnColor = [&](int line, int x) -> std::uint32_t {
        if (colors.empty())
            return 0;
        x = std::clamp(x, 0, w - 1);
        const int v = colors[static_cast<size_t>(line) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        return v == kNoColor ? kTraceGrey : static_cast<std::uint32_t>(v);
    };
    const int shift = signal->resolutionBits + 8;
    GdiCanvas c(graphic);
    c.setPen(0);
    for (int l = 0; l < lineCount; ++l) {
        int k = 0;
        for (int m = 0; m < std::min(signal->channelCount, 4); ++m) {
            if (!visibleChannels[m])
                continue;
            const int y0 = l * lh + ch / 2 + k * ch;
            ++k;
            // A factor outside any sensible range (or not a number) must not
            // overflow the pixel arithmetic; rows far off the image are pinned.
            const double factor = ch * 256.0 * channelHeights[m];
            const long long a = std::isfinite(factor) ? static_cast<long long>(std::clamp(factor, -1e12, 1e12)) : 0;
            auto y = [&](long long d) {
                return static_cast<int>(std::clamp(y0 - ((d * a) >> shift), -1000000000LL, 1000000000LL));
            };
            if (!traces.expanded()) {
                const int* lo = traces.minimum(l, m);
                const int* hi = traces.maximum(l, m);
                long long sum = 0;
                for (int x = 0; x < w; ++x)
                    sum += (lo[x] + hi[x]) >> 1;
                const long long mean = sum / w;
                const int h = static_cast<int>(std::clamp((a * 16) >> shift, -1000000000LL, 1000000000LL));
                for (int x = 0; x < w; ++x) {
                    if (lo[x] == -128 || hi[x] == -128) {
                        // Lead off: the recorder writes the lowest value.
                        c.setPen(kLeadOffGreen);
                        c.line(x, y0 - h, x, y0 + h);
                        c.setPen(0);
                        continue;
                    }
                    c.setPen(columnColor(l, x));
                    const int y1 = y(lo[x] - mean), y2 = y(hi[x] - mean);
                    if (y1 == y2)
                        c.penPixel(x, y1);
                    else
                        c.line(x, y1, x, y2);
                }
            } else {
                const int* s = traces.samples(l, m);
                long long sum = 0;
                for (int i = 0; i < n; ++i)
                    sum += s[i];
                const long long mean = sum / n;
                const double step = static_cast<double>(w) / n;
                double x = 0.0;
                int lastX = 0, lastY = y(s[0] - mean);
                // A line that begins with the lead off starts at its first
                // real sample, not at the lead-off value far below the band.
                bool started = s[0] > -128;
                for (int i = 1; i <= n; ++i) {
                    if (!colors.empty())
                        c.setPen(columnColor(l, static_cast<int>(x)));
                    x += step;
                    if (s[i] > -128) {
                        const int nx = static_cast<int>(x), ny = y(s[i] - mean);
                        if (started)
                            c.line(lastX, lastY, nx, ny);
                        started = true;
                        lastX = nx;
                        lastY = ny;
                    }
                }
                c.setPen(0);
            }
        }
    }
}

void TCompressedEcgDisplay::drawTimeLabels()
{
    GdiCanvas c(graphic);
    QFont font = chartFont();
    font.setBold(true);
    c.setFont(font);
    c.setTextColor(kLabelGrey);
    if (signalStart > 0) {
        const QDate date = toQDateTime(signalStart + startTime / kSecondsPerDay).date();
        c.textOut(70, 0, holter::shortDateText(date));
    }
    const int lh = lineHeight();
    for (int k = 0; k < lineCount; ++k)
        c.textOut(5, k * lh, clockText(lineLabelSecond(signalStart, startTime, lineLength, k)));
}

void TCompressedEcgDisplay::selectionChanged() { emit OnSelectBeat(this); }

void TCompressedEcgDisplay::selectBeat(const TBeat& beat) { selectedBeatId = beat.index; }

void TCompressedEcgDisplay::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(width() - kScrollWidth, 0, kScrollWidth, height());
    graphic = QImage(std::max(width(), 40) - kScrollWidth, std::max(height(), 40), QImage::Format_RGB32);
    draw();
}

bool TCompressedEcgDisplay::event(QEvent* event)
{
    return holter::guarded(holter::HandlerGuard::logging("TCompressedEcgDisplay::event"),
                           [&] { return QWidget::event(event); }, true);
}

void TCompressedEcgDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, graphic);
}

void TCompressedEcgDisplay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int lh = lineHeight();
    if (!selecting() || lh < 1 || graphic.width() < 1)
        return;
    const QPoint p = event->position().toPoint();
    const int line = p.y() / lh;
    const double t = (line + static_cast<double>(p.x()) / graphic.width()) * lineLength + startTime;
    TBeat beat;
    if (beatList->findBeatAt(t, beat)) {
        selectBeat(beat);
        changed();
        selectionChanged();
    }
}

void TCompressedEcgDisplay::stepBeat(bool forward)
{
    TBeat beat;
    int index = selectedBeatId;
    bool found;
    do {
        found = forward ? beatList->getNextBeat(index, beat) : beatList->getPreviousBeat(index, beat);
        index = beat.index;
    } while (found && !beat.valid);
    if (!found)
        return;
    selectBeat(beat);
    if (forward && beat.time >= startTime + lineCount * lineLength)
        startTime += lineLength;
    if (!forward && beat.time < startTime)
        startTime -= lineLength;
    changed();
    selectionChanged();
}

void TCompressedEcgDisplay::stepLine(bool down)
{
    TBeat current;
    if (!beatList->getBeat(selectedBeatId, current))
        return;
    const double t = current.time, d = current.duration;
    TBeat beat;
    const bool found = down ? beatList->findBeatAfter(t - d / 2 + lineLength, beat)
                            : beatList->findBeatBefore(t + d / 2 - lineLength, beat);
    if (!found)
        return;
    selectBeat(beat);
    if (down && beat.time >= startTime + lineCount * lineLength)
        startTime += lineLength;
    if (!down && beat.time < startTime)
        startTime -= lineLength;
    changed();
    selectionChanged();
}

void TCompressedEcgDisplay::keyPressEvent(QKeyEvent* event)
{
    if (!signal) {
        event->accept();
        return;
    }
    const double page = lineCount * lineLength;
    const double dur = duration();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    TBeat beat;
    switch (event->key()) {
    case Qt::Key_Plus:
        if (keypad && lineLength > 10) {
            lineLength -= 10;
            changed();
        }
        break;
    case Qt::Key_Minus:
        if (keypad && lineLength < 30) {
            lineLength += 10;
            changed();
        }
        break;
    case Qt::Key_PageDown:
        if (selecting() && beatList->findBeatBefore(startTime + 2 * page, beat)) {
            selectBeat(beat);
            selectionChanged();
        }
        setStartTime(dur - page > startTime ? startTime + page : std::max(dur - page, 0.0));
        break;
    case Qt::Key_PageUp:
        if (selecting() && beatList->findBeatAfter(startTime - page, beat)) {
            selectBeat(beat);
            selectionChanged();
        }
        setStartTime(startTime > page ? startTime - page : 0.0);
        break;
    case Qt::Key_Home:
        setStartTime(0);
        if (selecting()) {
            selectedBeatId = 0;
            selectionChanged();
        }
        changed();
        break;
    case Qt::Key_End:
        setStartTime(dur <= page ? 0.0 : dur - page);
        if (selecting()) {
            selectedBeatId = beatList->getCount() - 1;
            selectionChanged();
        }
        changed();
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (selecting() && selectedBeatId >= 0)
            stepBeat(event->key() == Qt::Key_Right);
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (selecting() && selectedBeatId >= 0)
            stepLine(event->key() == Qt::Key_Down);
        break;
    default:
        break;
    }
    // Then the owner's key handling.
    QWidget::keyPressEvent(event);
}

void TCompressedEcgDisplay::wheelStep(bool forward, bool shift)
{
    if (shift) {
        if (forward && lineLength > 10)
            lineLength -= 10;
        else if (!forward && lineLength < 30)
            lineLength += 10;
        changed();
    } else {
        scroll_->setValue(scroll_->value() + (forward ? -1 : 1));
    }
}
