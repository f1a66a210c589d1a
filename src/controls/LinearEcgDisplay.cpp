/*
 * A horizontally scrolling ECG strip. Every view setting lives in strip_, and drawing is handed to
 * holter::drawEcgStrip on an off-screen image that paintEvent copies to the widget. The scroll bar
 * works in tenths of a second, so a startTime of 12.34 s shows as position 123. Setters store into
 * strip_ and call changed(), which derives the bar's steps, maximum and position from strip_ and
 * redraws; user scrolls come back through scrollOnChange. Keys, mouse and wheel move or zoom the
 * view and move the selected beat, reporting selection moves through OnSelectBeat.
 */
#include "controls/LinearEcgDisplay.h"

#include "controls/chartFrame.h"
#include "controls/controlInput.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/ui/handlerGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <string>

using holter::chartTrunc;
using holter::guarded;
using holter::HandlerGuard;

namespace {

// Height of the bar docked at the bottom; the image is shortened by the same amount.
constexpr int kScrollHeight = 20;
// Smallest side, in pixels, used for the widget when the image is sized.
constexpr int kMinImage = 40;

} // namespace

TLinearEcgDisplay::TLinearEcgDisplay(QWidget* parent) : TScrollingControl(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroll_->setRange(0, 0);
}

TLinearEcgDisplay::~TLinearEcgDisplay() = default;

// A tenth of the view for views over 1 s, else a flat 1 s: a 20 s view steps 2 s, a 0.5 s view
// steps 1 s.
double TLinearEcgDisplay::step() const { return strip_.viewTime > 1 ? strip_.viewTime * 0.1 : 1.0; }

void TLinearEcgDisplay::setSignal(TSignal* s)
{
    strip_.signal = s;
    updateScroll();
    changed();
}

void TLinearEcgDisplay::setBeatList(TBeatList* list)
{
    strip_.beatList = list;
    changed();
}

void TLinearEcgDisplay::setBeatClassification(TBeatClassification* classification)
{
    strip_.beatClassification = classification;
    changed();
}

void TLinearEcgDisplay::setSelectedBeatId(int id)
{
    if (id == strip_.selectedBeatId)
        return;
    // Stored and redrawn before OnSelectBeat, so listeners find the strip already showing the new
    // beat.
    strip_.selectedBeatId = id;
    changed();
    selectionChanged();
}

void TLinearEcgDisplay::setStartTime(double t)
{
    strip_.startTime = t;
    changed();
}

void TLinearEcgDisplay::setViewTime(double t)
{
    // The negated test also refuses NaN.
    if (!(t >= 0.1))
        return;
    strip_.viewTime = t;
    changed();
}

// Indexes outside 0..3 read as hidden instead of reaching the array.
bool TLinearEcgDisplay::getVisibleChannel(int i) const { return i >= 0 && i < 4 && strip_.visibleChannels[i]; }

void TLinearEcgDisplay::setVisibleChannel(int i, bool on)
{
    if (i < 0 || i >= 4 || strip_.visibleChannels[i] == on)
        return;
    strip_.visibleChannels[i] = on;
    changed();
}

int TLinearEcgDisplay::getVisibleChannelCount() const { return strip_.visibleCount(); }

void TLinearEcgDisplay::setInterpolateMode(TInterpolateMode mode)
{
    strip_.cubic = mode == imCubic;
    changed();
}

void TLinearEcgDisplay::setSampleMarks(bool on)
{
    strip_.sampleMarks = on;
    changed();
}

void TLinearEcgDisplay::setHeightUnit(double mvPerCm)
{
    // A scale of zero or below has no meaning and would divide by zero.
    if (!(mvPerCm > 0))
        return;
    strip_.heightUnit = mvPerCm;
    changed();
}

void TLinearEcgDisplay::setSignalStart(double dateTime)
{
    strip_.signalStart = dateTime;
    changed();
}

void TLinearEcgDisplay::setShowAnnotations(bool on)
{
    strip_.showAnnotations = on;
    changed();
}

void TLinearEcgDisplay::setColorCode(const QString& label, int c)
{
    const std::string name = label.toStdString();
    // -1 removes the label's colour; any other value sets it.
    if (c == -1)
        strip_.colorCodes.remove(name);
    else
        strip_.colorCodes.set(name, c);
    changed();
}

void TLinearEcgDisplay::setHighlight(double from, double to)
{
    strip_.highlightStart = from;
    strip_.highlightEnd = to;
    changed();
}

// --- scroll bar and redraw ----------------------------------------------------

void TLinearEcgDisplay::changed()
{
    // Bar units are tenths of a second, so a single step of trunc(viewTime) units is about a tenth
    // of the view (a 20 s view gives 20 units, 2 s), and the page step of viewTime * 10 units is
    // one full view.
    scroll_->setSingleStep(strip_.viewTime > 1 ? chartTrunc(strip_.viewTime) : 1);
    scroll_->setPageStep(std::max(1, chartTrunc(strip_.viewTime * 10)));
    const double d = duration();
    // valueChanged fires inside these calls when the bar clamps its position.
    scroll_->setMaximum(strip_.signal && d > strip_.viewTime
                            ? std::max(0, chartTrunc((d - strip_.viewTime + 1) * 10))
                            : 0);
    scroll_->setValue(chartTrunc(strip_.startTime * 10));
    updateGraphic();
}

void TLinearEcgDisplay::updateScroll()
{
    const double d = duration();
    scroll_->setMaximum(strip_.signal && d > strip_.viewTime ? std::max(0, chartTrunc((d - strip_.viewTime) * 10))
                                                             : 0);
}

// Compared in tenths, so the value changed() itself writes returns at once; a real move sets
// startTime from the position, 250 giving 25.0 s.
void TLinearEcgDisplay::scrollOnChange(int position)
{
    if (chartTrunc(strip_.startTime * 10) == position)
        return;
    strip_.startTime = position * 0.1;
    changed();
}

void TLinearEcgDisplay::draw()
{
    // No image exists before the first resize, so nothing is drawn until then.
    if (graphic_.isNull())
        return;
    holter::drawEcgStrip(graphic_, strip_, hasFocus(), holter::frameColors(*this));
    ++drawCount_;
}

void TLinearEcgDisplay::updateGraphic()
{
    draw();
    // repaint paints at once rather than queueing an update.
    repaint();
}

void TLinearEcgDisplay::selectionChanged() { emit OnSelectBeat(this); }

void TLinearEcgDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, graphic_);
}

void TLinearEcgDisplay::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(0, height() - kScrollHeight, width(), kScrollHeight);
    // The height is at least 40 less the bar, so the image keeps 20 pixels even in a tiny widget.
    graphic_ = QImage(std::max(width(), kMinImage), std::max(height(), kMinImage) - kScrollHeight,
                      QImage::Format_RGB32);
    guarded(HandlerGuard::logging("TLinearEcgDisplay::resize"), [&] { draw(); });
}

QRect TLinearEcgDisplay::section2graphic(const TBeat& beat) const
{
    return strip_.section(beat, graphic_.width(), graphic_.height());
}

// For the cursor rectangle, reports the selected beat's columns over the full widget height; any
// other query, or no beat or an empty span, goes to the base class.
QVariant TLinearEcgDisplay::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TBeat beat;
    if (query == Qt::ImCursorRectangle && strip_.beatList && strip_.selectedBeatId >= 0
        && strip_.beatList->getBeat(strip_.selectedBeatId, beat)) {
        const QRect columns = section2graphic(beat);
        if (columns.width() > 0)
            return QRect(columns.left(), 0, columns.width(), height());
    }
    return TScrollingControl::inputMethodQuery(query);
}

// --- navigation --------------------------------------------------------------

void TLinearEcgDisplay::zoom(double factor)
{
    const double centre = strip_.startTime + strip_.viewTime * 0.5;
    strip_.viewTime *= factor;
    strip_.startTime = centre - strip_.viewTime * 0.5;
    changed();
}

// Near the end it snaps so the view ends at the recording's end: duration 100, view 10, step 1 and
// start 89.5 give 99.5 >= 99, so start 90.
void TLinearEcgDisplay::stepForward()
{
    const double d = duration();
    if (strip_.startTime + strip_.viewTime >= d - step())
        setStartTime(d - strip_.viewTime);
    else
        setStartTime(strip_.startTime + step());
}

void TLinearEcgDisplay::stepBack()
{
    // Otherwise it stops at 0 instead of going below.
    if (strip_.startTime > step())
        setStartTime(strip_.startTime - step());
    else
        setStartTime(0);
}

void TLinearEcgDisplay::selectNext(bool forward)
{
    if (strip_.selectedBeatId < 0)
        return;
    TBeat beat;
    bool found = forward ? strip_.beatList->getNextBeat(strip_.selectedBeatId, beat)
                         : strip_.beatList->getPreviousBeat(strip_.selectedBeatId, beat);
    // Beats whose valid flag is clear are skipped, with at most getCount() + 1 further lookups.
    for (int guard = strip_.beatList->getCount(); found && !beat.valid && guard >= 0; --guard)
        found = forward ? strip_.beatList->getNextBeat(beat.index, beat)
                        : strip_.beatList->getPreviousBeat(beat.index, beat);
    if (!found || !beat.valid)
        return;
    strip_.selectedBeatId = beat.index;
    // Scrolls only as far as needed: forward until the beat's end meets the right edge, backward
    // until its start meets the left edge.
    if (forward) {
        if (strip_.startTime + strip_.viewTime < beat.time + beat.duration)
            strip_.startTime = beat.time + beat.duration - strip_.viewTime;
    } else if (beat.time < strip_.startTime) {
        strip_.startTime = beat.time;
    }
    changed();
    selectionChanged();
}

void TLinearEcgDisplay::pageDown()
{
    bool selected = false;
    if (selectionMode_ == 1 && strip_.beatList) {
        TBeat beat;
        // In selection mode the beat picked is the one found before a point one view past the
        // visible end.
        if (strip_.beatList->findBeatBefore(strip_.startTime + 2 * strip_.viewTime, beat)) {
            selected = strip_.selectedBeatId != beat.index;
            strip_.selectedBeatId = beat.index;
            selectionChanged();
        }
    }
    int steps = 0;
    // Up to five steps of a fifth of the view, one view in all, stopping once the view's end
    // passes the duration; each step goes through setStartTime and so redraws.
    for (; steps < 5 && strip_.startTime + strip_.viewTime <= duration(); ++steps)
        setStartTime(strip_.startTime + 0.2 * strip_.viewTime);
    // At the end of the recording the new selection still has to be shown.
    if (steps == 0 && selected)
        changed();
}

void TLinearEcgDisplay::pageUp()
{
    bool selected = false;
    if (selectionMode_ == 1 && strip_.beatList) {
        TBeat beat;
        // The mirror of pageDown: the beat found after a point one view before the start.
        if (strip_.beatList->findBeatAfter(strip_.startTime - strip_.viewTime, beat)) {
            selected = strip_.selectedBeatId != beat.index;
            strip_.selectedBeatId = beat.index;
            selectionChanged();
        }
    }
    int steps = 0;
    for (; steps < 5 && strip_.startTime > 0; ++steps)
        setStartTime(strip_.startTime - 0.2 * strip_.viewTime);
    if (steps == 0 && selected)
        changed();
}

void TLinearEcgDisplay::keyPressEvent(QKeyEvent* event)
{
    // With no signal, keys are left for the parent and OnKeyDown is not sent.
    if (!strip_.signal) {
        event->ignore();
        return;
    }
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    const bool selecting = selectionMode_ == 1 && strip_.beatList;
    guarded(HandlerGuard::logging("TLinearEcgDisplay::keyDown"), [&] {
        switch (key) {
        case Qt::Key_Plus:
            // Keypad plus narrows the view to three quarters while it is over 1 s; keypad minus
            // widens it by half while under 60 s.
            if (keypad && strip_.viewTime > 1)
                zoom(0.75);
            break;
        case Qt::Key_Minus:
            if (keypad && strip_.viewTime < 60)
                zoom(1.5);
            break;
        case Qt::Key_PageDown:
            pageDown();
            break;
        case Qt::Key_PageUp:
            pageUp();
            break;
        // setStartTime already redraws; the second changed() shows the selection set after it.
        case Qt::Key_Home:
            setStartTime(0);
            if (selecting) {
                strip_.selectedBeatId = 0;
                selectionChanged();
            }
            changed();
            break;
        case Qt::Key_End:
            setStartTime(duration() - strip_.viewTime);
            if (selecting) {
                strip_.selectedBeatId = strip_.beatList->getCount() - 1;
                selectionChanged();
            }
            changed();
            break;
        case Qt::Key_Up:
            // Shifts the traces by one unit of verticalOffset, whose meaning lies with
            // drawEcgStrip.
            strip_.verticalOffset -= 1;
            changed();
            break;
        case Qt::Key_Down:
            strip_.verticalOffset += 1;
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
    // Sent for every key once a signal is set, ignored keys included.
    emit OnKeyDown(this, key);
}

void TLinearEcgDisplay::mousePressEvent(QMouseEvent* event)
{
    // Sent before any check, so the owner sees presses outside selection mode too.
    emit OnMouseDown(this, event->button(), event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    if (selectionMode_ != 1 || !strip_.beatList || width() <= 0)
        return;
    guarded(HandlerGuard::logging("TLinearEcgDisplay::mouseDown"), [&] {
        // The beat whose mark is nearest the click, not the first whose span
        // holds it: spans overlap, and a false beat close after a real one
        // lies inside the real one's.
        const double t = event->position().x() * strip_.viewTime / width() + strip_.startTime;
        const int beat = holter::ecgBeatNearest(*strip_.beatList, t, holter::kEcgClickTolerance);
        if (beat >= 0 && beat != strip_.selectedBeatId) {
            strip_.selectedBeatId = beat;
            changed();
            selectionChanged();
        }
    });
}

void TLinearEcgDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The old toolkit delivered a press before every double click.
    mousePressEvent(event);
    // The press above has already moved the selection to the beat under the pointer before this
    // signal.
    emit OnDblClick(this);
}

void TLinearEcgDisplay::wheelStep(bool forward, bool shift)
{
    // Shift zooms within the same 1 to 60 s limits as the keypad; without Shift the wheel steps
    // the view.
    if (shift) {
        if (forward && strip_.viewTime > 1)
            zoom(0.75);
        else if (!forward && strip_.viewTime < 60)
            zoom(1.5);
    } else if (forward) {
        stepForward();
    } else {
        stepBack();
    }
}

// Turns focus changes into OnEnter and OnExit for the owner.
void TLinearEcgDisplay::focusMoved(bool in)
{
    if (in)
        emit OnEnter(this);
    else
        emit OnExit(this);
}
