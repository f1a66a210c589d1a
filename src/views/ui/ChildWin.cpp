#include "views/ui/ChildWin.h"

#include "controls/LinearEcgDisplay.h"
#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "platform/i18n.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/handlerGuard.h"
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
#include <stdexcept>

using holter::View;

namespace {

// The order in which the frames are bound to a study.
constexpr View kBindOrder[] = {
    View::Ecg,    View::Data,       View::CompressedEcg, View::Graphics, View::Classification,
    View::Events, View::Tables,     View::Conclusion,    View::Report,   View::Arrhythmia,
    View::Average, View::Pr,        View::Hrv,           View::Qt,
};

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
    frameECG = frame(View::Ecg);
    frameCompressedECG = frame(View::CompressedEcg);
    frameClassification = frame(View::Classification);
    frameGraphics = frame(View::Graphics);
    frameEvents = frame(View::Events);
    frameTables = frame(View::Tables);
    frameReport = qobject_cast<TReportViewFrame*>(frame(View::Report));
    if (!frameReport)
        throw std::logic_error("TMDIChild: the report view's frame is not a report frame");
    frameData = frame(View::Data);
    frameConclusion = frame(View::Conclusion);
    frameArrhythmia = frame(View::Arrhythmia);
    frameAverage = frame(View::Average);
    frameHRV = frame(View::Hrv);
    frameQT = frame(View::Qt);
    framePR = frame(View::Pr);
}

template <class Handler>
void TMDIChild::guarded(Handler&& handler)
{
    holter::guarded(holter::HandlerGuard::showing(this, QString::fromStdString(holter::i18n::tr("Error no especificado"))),
                    std::forward<Handler>(handler));
}

void TMDIChild::routeEvents()
{
    auto route = [this](TStudyFrame* f, void (TStudyFrame::*signal)(TStudyFrame*), void (TMDIChild::*handler)()) {
        connect(f, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    route(frameECG, &TStudyFrame::selectBeat, &TMDIChild::onEcgBeatSelected);
    route(frameECG, &TStudyFrame::eventAdded, &TMDIChild::onEcgEventAdded);
    route(frameECG, &TStudyFrame::beatDoubleClicked, &TMDIChild::onShowBeatClass);
    route(frameCompressedECG, &TStudyFrame::selectBeat, &TMDIChild::onCompressedEcgBeatSelected);
    route(frameClassification, &TStudyFrame::selectBeat, &TMDIChild::onClassificationBeatSelected);
    route(frameEvents, &TStudyFrame::selectEvent, &TMDIChild::onEventSelected);
    route(frameGraphics, &TStudyFrame::selectTime, &TMDIChild::onGraphicsTimeSelected);
    route(frameTables, &TStudyFrame::selectTime, &TMDIChild::onTableHourSelected);
    route(frameArrhythmia, &TStudyFrame::selectEvent, &TMDIChild::onArrhythmiaEventSelected);
    route(frameHRV, &TStudyFrame::selectTime, &TMDIChild::onHrvTimeSelected);
    route(frameQT, &TStudyFrame::selectTime, &TMDIChild::onQtTimeSelected);
    route(framePR, &TStudyFrame::selectTime, &TMDIChild::onPrTimeSelected);
}

void TMDIChild::setStudy(TStudyHandle s)
{
    held = std::move(s);
    study = held.get();
    for (View v : kBindOrder)
        frame(v)->setStudy(study);
    // No main view: the strip fills the space left of the data panel.
    layout.hideView(View::CompressedEcg);
    applyLayout();
}

void TMDIChild::applyLayout()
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
}

void TMDIChild::showView(View view)
{
    // Another main view takes the conclusion's place, or the report is made
    // from the study: the conclusion's unsaved edits are settled first.
    if (holter::isMainView(view) && view != View::Conclusion && !frameConclusion->queryClose())
        return;
    const holter::TViewLayout::Effects effects = layout.showView(view);
    applyLayout();
    if (effects.prepareReport)
        prepareReport();
    if (effects.showAverageBeat)
        frameAverage->showBeat(frameECG->selectedBeatId);
}

void TMDIChild::hideView(View view)
{
    if (holter::isMainView(view) && isViewVisible(View::Conclusion) && !frameConclusion->queryClose())
        return;
    layout.hideView(view);
    applyLayout();
}

bool TMDIChild::isViewVisible(View view) const
{
    return layout.isViewVisible(view);
}

void TMDIChild::prepareReport()
{
    frameReport->setEcgFiltered(frameECG->ecgFiltered());
    frameReport->updateHeadings();
    frameReport->generateReport();
}

void TMDIChild::saveReport()
{
    if (!frameConclusion->queryClose())
        return;
    if (!isViewVisible("report"))
        prepareReport();
    frameReport->saveReportAsPdf();
}

void TMDIChild::printReport()
{
    if (!frameConclusion->queryClose())
        return;
    if (!isViewVisible("report"))
        prepareReport();
    frameReport->printReport();
}

void TMDIChild::updateEvents()
{
    frameEvents->refresh();
}

void TMDIChild::FormClose()
{
    // A focused view repaints as it loses the focus on the way out; let it
    // do so while the study and its results are still there.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    held.detach();
    if (study) {
        for (TStudyFrame* f : frames)
            if (f) {
                f->dropPendingRefresh();
                f->studyClosing();
            }
        study = nullptr;
        held.close();
    }
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    if (study)
        for (TStudyFrame* f : frames)
            if (f && !f->queryClose()) {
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
    TLinearEcgDisplay* d = frameECG->ecgDisplay();
    return d ? (dateTime - d->getSignalStart()) * 24.0 * 60.0 * 60.0 : 0.0;
}

void TMDIChild::centreStripOn(double seconds)
{
    if (TLinearEcgDisplay* d = frameECG->ecgDisplay())
        d->setStartTime(seconds - 0.5 * d->getViewTime());
}

void TMDIChild::startStripAt(double seconds)
{
    if (TLinearEcgDisplay* d = frameECG->ecgDisplay())
        d->setStartTime(seconds);
}

void TMDIChild::highlightStrip(double from, double to)
{
    if (TLinearEcgDisplay* d = frameECG->ecgDisplay())
        d->setHighlight(from, to);
}

void TMDIChild::onEcgBeatSelected()
{
    frameData->showBeat(frameECG->selectedBeatId);
    if (isViewVisible(View::Average))
        frameAverage->showBeat(frameECG->selectedBeatId);
}

void TMDIChild::onEcgEventAdded()
{
    frameEvents->refresh();
}

void TMDIChild::onShowBeatClass()
{
    showView(View::Classification);
    frameClassification->showBeat(frameECG->selectedBeatId);
}

void TMDIChild::onCompressedEcgBeatSelected()
{
    frameECG->showBeat(frameCompressedECG->selectedBeatId);
}

void TMDIChild::onClassificationBeatSelected()
{
    frameECG->showBeat(frameClassification->selectedBeatId);
}

void TMDIChild::onEventSelected()
{
    if (!study || !study->events)
        return;
    const THolterEvent* e = study->events->getEvent(frameEvents->selectedEvent);
    if (!e)
        return;
    centreStripOn(e->start + e->length * 0.5);
    highlightStrip(e->start, e->start + e->length);
}

void TMDIChild::onGraphicsTimeSelected()
{
    centreStripOn(stripSeconds(frameGraphics->selectedTime));
}

void TMDIChild::onTableHourSelected()
{
    startStripAt(stripSeconds(frameTables->selectedTime));
}

void TMDIChild::onArrhythmiaEventSelected()
{
    centreStripOn((frameArrhythmia->selectedEventStart + frameArrhythmia->selectedEventEnd) * 0.5);
    highlightStrip(frameArrhythmia->selectedEventStart, frameArrhythmia->selectedEventEnd);
}

void TMDIChild::onHrvTimeSelected()
{
    startStripAt(stripSeconds(frameHRV->selectedTime));
}

void TMDIChild::onQtTimeSelected()
{
    startStripAt(stripSeconds(frameQT->selectedTime));
}

void TMDIChild::onPrTimeSelected()
{
    startStripAt(stripSeconds(framePR->selectedTime));
}
