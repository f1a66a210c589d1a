#include "views/ui/ChildWin.h"

#include "controls/LinearEcgDisplay.h"
#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "platform/uiText.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/keyboardContextMenu.h"
#include "platform/ui/userMessages.h"
#include "views/studyClose.h"
#include "views/studyFollower.h"
#include "views/ui/reportViewFrame.h"
#include "views/ui/studyFrame.h"
#include "views/ui/studyFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

using holter::View;

namespace {

QWidget* hostPanel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

} // namespace

TMDIChild::TMDIChild(const TStudyWindowContext& context, QWidget* owner, FrameFactory createFrame)
    : QWidget(owner), context(context)
{
    setObjectName(QStringLiteral("MDIChild"));
    setWindowTitle(QStringLiteral("MDI Child"));
    resize(527, 393);

    splitterData = new QSplitter(Qt::Horizontal, this);
    splitterData->setObjectName(QStringLiteral("splitterData"));
    splitterData->setChildrenCollapsible(false);
    splitterECG = new QSplitter(Qt::Vertical, splitterData);
    splitterECG->setObjectName(QStringLiteral("splitterECG"));
    splitterECG->setChildrenCollapsible(false);
    panelView = hostPanel(splitterECG, "panelView");
    panelECG = hostPanel(splitterECG, "panelECG");
    panelData = hostPanel(splitterData, "panelData");
    splitterECG->addWidget(panelView);
    splitterECG->addWidget(panelECG);
    splitterData->addWidget(splitterECG);
    splitterData->addWidget(panelData);
    splitterECG->setHandleWidth(3);
    splitterData->setHandleWidth(3);
    // Extra room goes to the view area; the strip and the data panel keep
    // their sizes when the window is resized.
    splitterECG->setStretchFactor(0, 1);
    splitterECG->setStretchFactor(1, 0);
    splitterData->setStretchFactor(0, 1);
    splitterData->setStretchFactor(1, 0);
    // The beat data's lines stay whole in the font in use.
    const int dataWidth = holter::fontScaled(*this, 176);
    splitterData->setSizes({527 - dataWidth, dataWidth});
    splitterECG->setSizes({393 - ecgPanelHeight, ecgPanelHeight});

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitterData);

    createFrames(createFrame);
    routeEvents();
    connect(splitterECG, &QSplitter::splitterMoved, this, [this] { splitterECGMoved(); });
    // Every view's context menu opens from the keyboard too.
    new holter::TKeyboardContextMenu(*this);
    applyLayout();
}

TMDIChild::~TMDIChild()
{
    // A window destroyed without closing still closes its study before its
    // frames go, so no observer of a frame outlives it.
    holter::guarded(holter::HandlerGuard::logging("TMDIChild"), [this] { FormClose(); });
}

void TMDIChild::createFrames(const FrameFactory& createFrame)
{
    auto fill = [](QWidget* panel) {
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        return l;
    };
    QVBoxLayout* ecgLayout = fill(panelECG);
    QVBoxLayout* dataLayout = fill(panelData);
    // The main views are stacked in the same place.
    auto* viewLayout = new QGridLayout(panelView);
    viewLayout->setContentsMargins(0, 0, 0, 0);

    // The display settings as they are when the window opens.
    const TStudyFrameContext frameContext{context, holter::configuredBeatColors(context.database),
                                          TECGFilterSettings::fromConfig(context.database)};
    for (int i = 0; i < holter::kViewCount; ++i) {
        const View v = static_cast<View>(i);
        QWidget* host = v == View::Ecg ? panelECG : v == View::Data ? panelData : panelView;
        TStudyFrame* f = createFrame ? createFrame(v, host) : nullptr;
        if (!f)
            f = holter::createStudyFrame(v, host, frameContext);
        frames[i] = f;
        if (v == View::Ecg)
            ecgLayout->addWidget(f);
        else if (v == View::Data)
            dataLayout->addWidget(f);
        else {
            viewLayout->addWidget(f, 0, 0);
            f->hide();
        }
    }
    report = qobject_cast<TReportViewFrame*>(frame(View::Report));
    if (!report)
        throw std::logic_error("TMDIChild: the report view's frame is not a report frame");
}

template <class Handler>
void TMDIChild::guarded(Handler&& handler)
{
    holter::guarded(holter::HandlerGuard::showing(this, holter::uiText("Error no especificado")),
                    std::forward<Handler>(handler));
}

void TMDIChild::routeEvents()
{
    using holter::FrameRoute;
    // The selections a frame may announce.
    enum Selection { Beat, Time, Event, Span, EventAdded, BeatDoubleClicked, kSelections };
    for (int i = 0; i < holter::kViewCount; ++i) {
        const View from = static_cast<View>(i);
        std::array<bool, kSelections> routed{};
        // Each selection reaches its handler with the value the frame announced.
        auto route = [this, from, &routed](Selection which, auto signal, auto handler) {
            routed[which] = true;
            connect(frame(from), signal, this,
                    [this, handler](auto... selected) { guarded([&] { (this->*handler)(selected...); }); });
        };
        for (const FrameRoute r : holter::frameRoutes(from)) {
            switch (r) {
            case FrameRoute::StripBeat: route(Beat, &TStudyFrame::selectBeat, &TMDIChild::onEcgBeatSelected); break;
            case FrameRoute::StripEventAdded:
                route(EventAdded, &TStudyFrame::eventAdded, &TMDIChild::onEcgEventAdded);
                break;
            case FrameRoute::StripBeatClass:
                route(BeatDoubleClicked, &TStudyFrame::beatDoubleClicked, &TMDIChild::onShowBeatClass);
                break;
            case FrameRoute::BeatToStrip: route(Beat, &TStudyFrame::selectBeat, &TMDIChild::onOtherBeatSelected); break;
            case FrameRoute::EventToStrip: route(Event, &TStudyFrame::selectEvent, &TMDIChild::onEventSelected); break;
            case FrameRoute::TimeToStrip:
                route(Time, &TStudyFrame::selectTime, &TMDIChild::onGraphicsTimeSelected);
                break;
            case FrameRoute::HourToStrip: route(Time, &TStudyFrame::selectTime, &TMDIChild::onHourSelected); break;
            case FrameRoute::SpanToStrip:
                route(Span, &TStudyFrame::selectSpan, &TMDIChild::onArrhythmiaEventSelected);
                break;
            }
        }
        // A selection the frame's row does not route is a fault of the build:
        // shown when it comes, naming the view, rather than doing nothing.
        auto unrouted = [this, from, &routed](Selection which, auto signal, const char* name) {
            if (routed[which])
                return;
            connect(frame(from), signal, this, [this, from, name](auto...) {
                guarded([&] {
                    throw std::logic_error("TMDIChild : the view " + std::string(holter::viewName(from)) + " announced "
                                           + name + ", which its frame row does not route");
                });
            });
        };
        unrouted(Beat, &TStudyFrame::selectBeat, "selectBeat");
        unrouted(Time, &TStudyFrame::selectTime, "selectTime");
        unrouted(Event, &TStudyFrame::selectEvent, "selectEvent");
        unrouted(Span, &TStudyFrame::selectSpan, "selectSpan");
        unrouted(EventAdded, &TStudyFrame::eventAdded, "eventAdded");
        unrouted(BeatDoubleClicked, &TStudyFrame::beatDoubleClicked, "beatDoubleClicked");
    }
}

void TMDIChild::setStudy(TStudyHandle s)
{
    held = std::move(s);
    study = held.get();
    for (TStudyFrame* f : frames)
        f->setStudy(study);
    // The report shown is the study's as it is now: new results (a manual ST
    // measurement, an update) prepare it again, or it would save and print
    // the figures it was made with.
    if (study)
        follower = std::make_unique<holter::TStudyFollower>(*study, nullptr, [this] {
            guarded([this] {
                if (isViewVisible(View::Report))
                    prepareReport();
            });
        });
    // No main view: the strip fills the space left of the data panel.
    layout.hideView(View::CompressedEcg);
    applyLayout();
}

void TMDIChild::applyLayout(const holter::TViewLayout::Effects& effects)
{
    applying = true;
    panelECG->setVisible(layout.ecgShown());
    panelData->setVisible(layout.dataShown());
    panelView->setVisible(layout.viewAreaShown());
    for (int i = 0; i < holter::kViewCount; ++i) {
        const View v = static_cast<View>(i);
        if (holter::isMainView(v))
            frames[i]->setVisible(layout.frameShown(v));
    }
    if (layout.viewAreaShown() && layout.ecgShown()) {
        // The strip back at the bottom with its kept height.
        const int total = std::max(splitterECG->height(), ecgPanelHeight + 1);
        splitterECG->setSizes({total - ecgPanelHeight, ecgPanelHeight});
    }
    applying = false;
    if (effects.prepareReport)
        prepareReport();
    if (effects.showAverageBeat)
        frame(View::Average)->showBeat(ecgBeat);
}

void TMDIChild::showView(View view)
{
    // Another main view takes the conclusion's place, or the report is made
    // from the study: the conclusion's unsaved edits are settled first.
    if (holter::isMainView(view) && view != View::Conclusion && !frame(View::Conclusion)->queryClose())
        return;
    applyLayout(layout.showView(view));
}

void TMDIChild::hideView(View view)
{
    if (holter::isMainView(view) && isViewVisible(View::Conclusion) && !frame(View::Conclusion)->queryClose())
        return;
    applyLayout(layout.hideView(view));
}

bool TMDIChild::isViewVisible(View view) const
{
    return layout.isViewVisible(view);
}

void TMDIChild::prepareReport()
{
    report->setEcgFiltered(frame(View::Ecg)->ecgFiltered());
    report->updateHeadings();
    report->generateReport();
}

void TMDIChild::saveReport()
{
    if (!frame(View::Conclusion)->queryClose())
        return;
    if (!isViewVisible("report"))
        prepareReport();
    report->saveReportAsPdf();
}

void TMDIChild::printReport()
{
    if (!frame(View::Conclusion)->queryClose())
        return;
    if (!isViewVisible("report"))
        prepareReport();
    report->printReport();
}

void TMDIChild::updateEvents()
{
    frame(View::Events)->refresh();
}

void TMDIChild::recordingStartChanged()
{
    if (!study)
        return;
    for (TStudyFrame* f : frames)
        f->recordingStartChanged(*study);
    if (isViewVisible(View::Report))
        prepareReport();
}

void TMDIChild::FormClose()
{
    // A focused view repaints as it loses the focus on the way out; let it
    // do so while the study and its results are still there.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    held.detach();
    follower.reset();
    if (study) {
        for (TStudyFrame* f : frames)
            if (f) {
                f->leaveStudy();
                f->studyClosing();
            }
        study = nullptr;
        if (closingUnstored)
            held = TStudyHandle();  // the user was told the close cannot store
        else
            held.close();
    }
}

bool TMDIChild::storeBeforeClose()
{
    using Answer = holter::IUserMessages::Answer;
    for (;;) {
        const std::optional<std::string> question = holter::storeBeforeClose(*study);
        if (!question)
            return true;
        holter::bringForward(*this);
        switch (holter::userMessages().askYesNoCancel(this, QString::fromStdString(*question))) {
        case Answer::Yes:
            continue;
        case Answer::No:
            closingUnstored = true;
            return true;
        default:
            return false;
        }
    }
}

bool TMDIChild::settleClose()
{
    if (!study || closeSettled)
        return true;
    for (TStudyFrame* f : frames)
        if (f && !f->queryClose())
            return false;
    bool mayClose = true;
    guarded([this, &mayClose] { mayClose = storeBeforeClose(); });
    closeSettled = mayClose;
    return mayClose;
}

void TMDIChild::keepOpen() noexcept
{
    closeSettled = false;
    closingUnstored = false;
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    if (!settleClose()) {
        event->ignore();
        return;
    }
    guarded([this] { FormClose(); });
    event->accept();
}

void TMDIChild::splitterECGMoved()
{
    if (!applying && panelECG->isVisible())
        ecgPanelHeight = panelECG->height();
}

// --- routing -----------------------------------------------------------------

double TMDIChild::stripSeconds(double dateTime)
{
    TLinearEcgDisplay* d = frame(View::Ecg)->ecgDisplay();
    return d ? (dateTime - d->getSignalStart()) * 24.0 * 60.0 * 60.0 : 0.0;
}

void TMDIChild::centreStripOn(double seconds)
{
    if (TLinearEcgDisplay* d = frame(View::Ecg)->ecgDisplay())
        d->setStartTime(seconds - 0.5 * d->getViewTime());
}

void TMDIChild::startStripAt(double seconds)
{
    if (TLinearEcgDisplay* d = frame(View::Ecg)->ecgDisplay())
        d->setStartTime(seconds);
}

void TMDIChild::highlightStrip(double from, double to)
{
    if (TLinearEcgDisplay* d = frame(View::Ecg)->ecgDisplay())
        d->setHighlight(from, to);
}

void TMDIChild::onEcgBeatSelected(int beatId)
{
    ecgBeat = beatId;
    frame(View::Data)->showBeat(ecgBeat);
    if (isViewVisible(View::Average))
        frame(View::Average)->showBeat(ecgBeat);
}

void TMDIChild::onEcgEventAdded()
{
    frame(View::Events)->refresh();
}

void TMDIChild::onShowBeatClass(int beatId)
{
    ecgBeat = beatId;
    showView(View::Classification);
    frame(View::Classification)->showBeat(ecgBeat);
}

void TMDIChild::onOtherBeatSelected(int beatId)
{
    frame(View::Ecg)->showBeat(beatId);
}

void TMDIChild::onEventSelected(int index)
{
    if (!study || !study->events)
        return;
    const THolterEvent* e = study->events->getEvent(index);
    if (!e)
        return;
    centreStripOn(e->start + e->length * 0.5);
    highlightStrip(e->start, e->start + e->length);
}

void TMDIChild::onGraphicsTimeSelected(double time)
{
    centreStripOn(stripSeconds(time));
}

void TMDIChild::onHourSelected(double time)
{
    startStripAt(stripSeconds(time));
}

void TMDIChild::onArrhythmiaEventSelected(double start, double end)
{
    centreStripOn((start + end) * 0.5);
    highlightStrip(start, end);
}
