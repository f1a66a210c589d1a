/*
 * Builds the average-beat frame: a tool bar for channel, cursor set, scale and time range sits
 * above a paint box that draws the frame's picture. All drawing state lives in picture; the
 * tool-bar handlers change a field of it and repaint. showBeat recomputes, in order, the averaged
 * beats, the wave cursors, the measures and the fitted scale. setStudy has to run before any
 * average can appear: it builds the averager from the study's signal and beats and copies the
 * signal's rate, range and resolution into picture. The box hands every mouse move, press and
 * release to pbAverageBeatMouseMove, which either drags the hot cursor or picks a new one.
 */
#include "views/ui/frAverage.h"

#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/ui/handlerGuard.h"
#include "platform/uiText.h"
#include "views/beatAverager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using holter::uiText;

// The paint box: draws the frame's picture and hands the mouse on.
class AverageBox : public QWidget {
public:
    // The box is a child of the frame, and it reads frame->picture on each paint.
    explicit AverageBox(TFrameAverage* frame) : QWidget(frame), frame(frame)
    {
        // Mouse tracking delivers moves made without a button, so the hot cursor follows the
        // pointer before any press.
        setMouseTracking(true);
        // Marked opaque so Qt does not erase the background before each paint; the painter is
        // handed the whole rect.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painting runs inside holter::guarded with the same logging guard that the mouse and
        // time-range handlers use.
        holter::guarded(holter::HandlerGuard::logging("average beat"), [this] {
            QPainter p(this);
            p.setFont(font());
            holter::paintAverageBeat(p, rect(), frame->picture);
        });
    }
    void mouseMoveEvent(QMouseEvent* e) override { move(e); }
    void mousePressEvent(QMouseEvent* e) override { move(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { move(e); }

private:
    // Only x and the left-button state are passed on. On a release the button is no longer in
    // buttons(), so it arrives as a move without the button: that ends a drag and checks again
    // which cursor is under the pointer.
    void move(QMouseEvent* e)
    {
        holter::guarded(holter::HandlerGuard::logging("average beat"), [this, e] {
            frame->pbAverageBeatMouseMove(static_cast<int>(e->position().x()), e->buttons() & Qt::LeftButton);
        });
    }
    TFrameAverage* frame;
};

} // namespace

// The picture starts with the default cursors and the measure labels; computeMeasures fills in the
// values later.
TFrameAverage::TFrameAverage(QWidget* owner) : TStudyFrame(owner)
{
    picture.cursors = holter::defaultAverageCursors();
    picture.measures = holter::averageMeasureLabels();

    auto* Panel1 = new QWidget(this);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    // Every button is checkable and auto-raised; the exclusive button groups below allow one
    // channel and one cursor set at a time.
    auto button = [Panel1](const QString& caption) {
        auto* b = new QToolButton(Panel1);
        b->setText(caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        return b;
    };
    bar->addWidget(new QLabel(uiText("Canal"), Panel1));
    auto* channels = new QButtonGroup(this);
    const char* names[3] = {"1°", "2°", "3°"};
    for (int c = 0; c < 3; ++c) {
        sbChannel[c] = button(QString::fromUtf8(names[c]));
        channels->addButton(sbChannel[c]);
        bar->addWidget(sbChannel[c]);
        connect(sbChannel[c], &QToolButton::clicked, this, [this, c] { channelClick(c); });
    }
    // Channel 1 starts checked, matching channel = 0.
    sbChannel[0]->setChecked(true);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(uiText("Cursores"), Panel1));
    auto* sets = new QButtonGroup(this);
    btCursorsAll = button(uiText("Todos"));
    btCursorsWave = button(uiText("Ondas"));
    btCursorsST = button(uiText("ST"));
    for (QToolButton* b : {btCursorsAll, btCursorsWave, btCursorsST}) {
        sets->addButton(b);
        bar->addWidget(b);
    }
    // cursorsClick is not called here, so cursor visibility starts as defaultAverageCursors set
    // it.
    btCursorsAll->setChecked(true);
    connect(btCursorsAll, &QToolButton::clicked, this, [this] { cursorsClick(true, true); });
    connect(btCursorsWave, &QToolButton::clicked, this, [this] { cursorsClick(true, false); });
    connect(btCursorsST, &QToolButton::clicked, this, [this] { cursorsClick(false, true); });
    bar->addSpacing(12);
    bar->addWidget(new QLabel(uiText("Escala (mV/cm)"), Panel1));
    // textChanged also fires on setText from code, so fitScale blocks the edit's signals while it
    // writes the fitted scale.
    edScale = new QLineEdit(holter::localDecimalText(QStringLiteral("1.0")), Panel1);
    edScale->setMaximumWidth(50);
    bar->addWidget(edScale);
    connect(edScale, &QLineEdit::textChanged, this, [this] { edScaleChange(); });
    // A scale typed by the user stays; until then each average is fitted.
    connect(edScale, &QLineEdit::textEdited, this, [this] { userScale = true; });
    bar->addSpacing(12);
    bar->addWidget(new QLabel(uiText("Tiempo (seg.)"), Panel1));
    cbTimeRange = new QComboBox(Panel1);
    cbTimeRange->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                           QStringLiteral("30")});
    // Index 1 is "10", matching the starting timeRange of 10.0.
    cbTimeRange->setCurrentIndex(1);
    bar->addWidget(cbTimeRange);
    connect(cbTimeRange, &QComboBox::currentIndexChanged, this, [this] {
        holter::guarded(holter::HandlerGuard::logging("average beat"), [this] { cbTimeRangeChange(); });
    });
    bar->addStretch();

    // The box gets stretch 1, so it takes all the height the tool bar leaves.
    pbAverageBeat = new AverageBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(pbAverageBeat, 1);
}

TFrameAverage::~TFrameAverage() = default;

// The old averager is dropped first, so that without a signal the frame shows no average. picture
// then keeps its earlier rate and range, but averaged is false.
void TFrameAverage::setStudy(THolterStudy* s)
{
    study = s;
    averager.reset();
    // Beats made false or restored leave or join the average shown.
    if (study)
        followStudy(*study, [this] {
            // The callback shows the same selected beat again, so the average is rebuilt from the
            // study's current beats.
            holter::guarded(holter::HandlerGuard::logging("average beat"), [this] { showBeat(selectedBeat); });
        }, {});
    if (study && study->signal) {
        // The windowLength copied next is the averager's starting window; showBeat may widen it
        // later.
        averager = std::make_unique<TBeatAverager>(study->signal, study->beats);
        picture.rate = study->signal->samplingRate;
        picture.windowLength = averager->windowLength;
        picture.range = study->signal->maxValue - study->signal->minValue;
        picture.resolutionBits = study->signal->resolutionBits;
    }
    picture.averaged = false;
    enableChannels();
    refresh();
}

void TFrameAverage::enableChannels()
{
    // A channel the signal lacks has no average to show.
    const int count = study && study->signal ? study->signal->channelCount : 0;
    for (int c = 0; c < 3; ++c)
        sbChannel[c]->setEnabled(c < count);
}

void TFrameAverage::refresh()
{
    computeMeasures();
    paintAverage();
}

// Keeps the requested index, clears the previous beat list, and rebuilds the average, cursors,
// measures and scale for this beat.
void TFrameAverage::showBeat(int beatIndex)
{
    selectedBeat = beatIndex;
    averagedBeats.clear();
    if (averager && study && study->beats) {
        averagedBeats = holter::averageBeatsBefore(*averager, *study->beats, beatIndex, timeRange);
        // Nothing to average there (the strip's first beat before any was
        // chosen, or noise): the next seconds that give an average.
        TBeat beat;
        // Up to 60 jumps. Example, with beat times in seconds: a beat at 100 s lasting 0.8 s with
        // timeRange 10 makes the search start at the first beat after 110.8 s. The loop stops as
        // soon as the averager counts any beat, or when no later beat exists.
        for (int tries = 0; averager->count == 0 && tries < 60 && study->beats->getBeat(selectedBeat, beat); ++tries) {
            if (!study->beats->findBeatAfter(beat.time + beat.duration + timeRange, beat))
                break;
            selectedBeat = beat.index;
            averagedBeats = holter::averageBeatsBefore(*averager, *study->beats, selectedBeat, timeRange);
        }
        // If every try gave nothing, selectedBeat returns to the beat asked for, so the next
        // showBeat starts from the user's choice again.
        if (averager->count == 0)
            selectedBeat = beatIndex;
        // A long QT widens the window so that its end can be shown and read.
        holter::fitWindowToTheQT(*averager, averagedBeats);
        picture.windowLength = averager->windowLength;
    }
    picture.averaged = averager && averager->count > 0;
    // Order matters: the cursors are placed on the new beats before the measures read them, and
    // the scale is fitted to the new average before the repaint.
    placeWaveCursors();
    computeMeasures();
    fitScale();
    paintAverage();
}

void TFrameAverage::placeWaveCursors()
{
    if (averager)
        holter::placeWaveCursors(picture.cursors, *averager, averagedBeats, channel);
}

void TFrameAverage::fitScale()
{
    // A scale typed by the user, or the absence of an average, leaves both picture.scale and the
    // edit unchanged.
    if (userScale || !picture.averaged)
        return;
    const double fitting = holter::fittingAverageScale(picture, pbAverageBeat->size());
    if (fitting == picture.scale)
        return;
    picture.scale = fitting;
    const QSignalBlocker quiet(edScale);
    // Written with one decimal in the locale's form, e.g. 2.5 shows as "2,5" in a comma-decimal
    // locale.
    edScale->setText(QLocale().toString(fitting, 'f', 1));
}

void TFrameAverage::computeMeasures()
{
    // Without an averager the average is empty, and the step is 0 without a signal.
    picture.average = averager ? averager->getAverage(channel) : Vector();
    const double step = study && study->signal ? study->signal->lsb : 0.0;
    const auto values = holter::computeAverageMeasures(picture.cursors, picture.average, picture.rate, step);
    // Values are copied by index into the labels that averageMeasureLabels set up, so both must
    // keep the same order and count.
    for (int i = 0; i < holter::kAverageMeasureCount; ++i)
        picture.measures[i].value = values[i];
}

void TFrameAverage::paintAverage()
{
    pbAverageBeat->update();
}

void TFrameAverage::channelClick(int c)
{
    // Switching channel places the wave cursors again on that channel's waves, then recomputes the
    // measures and the fitted scale.
    channel = c;
    placeWaveCursors();
    computeMeasures();
    fitScale();
    paintAverage();
}

void TFrameAverage::cursorsClick(bool waves, bool st)
{
    // Cursors before ISO count as wave cursors and the rest as ST ones; "All" passes true for
    // both.
    for (int c = 0; c < holter::kAverageCursorCount; ++c)
        picture.cursors[c].visible = c < holter::ISO ? waves : st;
    // A hidden hot cursor is dropped so that a drag cannot move a cursor nobody can see.
    if (picture.hotCursor >= 0 && !picture.cursors[picture.hotCursor].visible)
        picture.hotCursor = -1;
    paintAverage();
}

void TFrameAverage::edScaleChange()
{
    // The number at the start of the text, 0 when there is none.
    const double v = holter::numtext::leadingDouble(holter::plainDecimalText(edScale->text()).toStdString());
    if (v > 0) {
        picture.scale = v;
        paintAverage();
    }
}

void TFrameAverage::cbTimeRangeChange()
{
    // The items are whole seconds from 5 to 30, so toInt always succeeds on them.
    timeRange = cbTimeRange->currentText().toInt();
    showBeat(selectedBeat);
}

void TFrameAverage::pbAverageBeatMouseMove(int x, bool leftButton)
{
    const int width = pbAverageBeat->width();
    const double dur = picture.duration();
    // With the button held, the cursor that was hot before the press follows x and the measures
    // update live. Without it, only a hit test runs, and a repaint happens only when the hot
    // cursor changes.
    if (leftButton) {
        if (picture.hotCursor >= 0) {
            picture.cursors[picture.hotCursor].position = holter::averageCursorPosition(x, width, dur);
            computeMeasures();
            paintAverage();
        }
    } else {
        const int hot = holter::averageCursorAt(picture.cursors, x, width, dur);
        if (hot != picture.hotCursor) {
            picture.hotCursor = hot;
            paintAverage();
        }
    }
    // The horizontal-resize pointer shows whenever some cursor is hot, during a drag as well as
    // over a cursor.
    pbAverageBeat->setCursor(picture.hotCursor >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}
