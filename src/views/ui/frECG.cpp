/*
 * Shows the recording as a scrollable ECG strip, with a control bar above it and a right-click
 * menu for correcting the selected beat. setStudy hands the study's signal, beats and
 * classification to the display and builds the display filter; the beat and event handlers
 * dereference study, so they rely on setStudy having run. The menu actions, the scale field and
 * the save button run their handlers inside holter::guarded with one shared HandlerGuard.
 * studyClosing detaches the display and drops the filter before the study's data is released.
 */
#include "views/ui/frECG.h"

#include "controls/LinearEcgDisplay.h"
#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/signal.h"
#include "platform/dateText.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/recordingStart.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/waitCursor.h"
#include "platform/uiText.h"
#include "processing/ecgFilter.h"
#include "views/beatColorCodes.h"
#include "views/beatEditMenu.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/frameParts.h"
#include "views/ui/frameToolBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
using holter::uiText;
} // namespace

TFrameECG::TFrameECG(QWidget* owner, const TECGFilterSettings& filterSettings, holter::BeatColors beatColors)
    : TStudyFrame(owner), filterSettings(filterSettings), beatColors(std::move(beatColors))
{
    display = new TLinearEcgDisplay(this);
    display->setObjectName(QStringLiteral("ecgDisplay"));
    // createControlBar returns the row; its parent widget is the bar that owns every label and
    // control added below.
    QHBoxLayout* row = holter::createControlBar(this, display);
    QWidget* bar = row->parentWidget();
    display->setFocusPolicy(Qt::StrongFocus);

    // The toggles read and set channel visibility only through the display; their actions are also
    // appended to the pop-up menu further down.
    channels = new holter::TChannelToggles(
        this, row, [this](int i) { return display->getVisibleChannel(i); },
        [this](int i, bool on) { display->setVisibleChannel(i, on); });
    // The four callbacks give the current strip start, the recording duration (0.0 while no signal
    // is set), the clock time of the signal start, and a setter for the strip start.
    jumpToTime = new holter::TJumpToTime(
        this, row,
        {[this] { return display->getStartTime(); },
         [this] { return display->getSignal() ? display->getSignal()->getDuration() : 0.0; },
         [this] { return display->getSignalStart(); }, [this](double t) { display->setStartTime(t); }});
    row->addSpacing(8);
    row->addWidget(new QLabel(uiText("Escala (mV/cm)"), bar));
    edScale = new QLineEdit(bar);
    edScale->setObjectName(QStringLiteral("edScale"));
    edScale->setFixedWidth(48);
    // The field starts at the display's current height unit with one decimal, written with the
    // local decimal separator.
    edScale->setText(holter::localDecimalText(QString::number(display->getHeightUnit(), 'f', 1)));
    row->addWidget(edScale);
    checkAnnotations = new QCheckBox(uiText("Anotaciones"), bar);
    checkAnnotations->setObjectName(QStringLiteral("checkAnnotations"));
    // Starts checked; its toggle calls setShowAnnotations directly, without the guard.
    checkAnnotations->setChecked(true);
    row->addWidget(checkAnnotations);
    checkFilteredECG = new QCheckBox(uiText("ECG filtrado"), bar);
    checkFilteredECG->setObjectName(QStringLiteral("checkFilteredECG"));
    row->addWidget(checkFilteredECG);
    btSaveEvent = new QPushButton(uiText("Guardar evento..."), bar);
    btSaveEvent->setObjectName(QStringLiteral("btSaveEvent"));
    row->addWidget(btSaveEvent);
    row->addStretch();

    popupMenu = new QMenu(this);
    miReclassifyClass = popupMenu->addMenu(uiText("Reclasificar grupo"));
    miReclassifyBeat = popupMenu->addMenu(uiText("Reclasificar latido"));
    miDelete = popupMenu->addAction(uiText("Falso latido"));
    miDelete->setObjectName(QStringLiteral("ActionDeleteBeat"));
    miUndelete = popupMenu->addAction(uiText("Recuperar latido"));
    miUndelete->setObjectName(QStringLiteral("ActionUndeleteBeat"));
    popupMenu->addSeparator();
    // The same QAction objects serve the bar toggles and the menu, so both show one state.
    for (QAction* a : channels->actions)
        popupMenu->addAction(a);

    auto guard = holter::HandlerGuard::showing(this, QString());
    // Wraps a parameterless member function in a slot that runs it inside holter::guarded; the
    // generic parameter lets one helper take any such member of this class.
    auto on = [this, guard](auto handler) {
        return [this, guard, handler] { holter::guarded(guard, [this, handler] { (this->*handler)(); }); };
    };
    connect(miDelete, &QAction::triggered, this, on(&TFrameECG::deleteBeat));
    connect(miUndelete, &QAction::triggered, this, on(&TFrameECG::undeleteBeat));
    connect(edScale, &QLineEdit::textChanged, this, on(&TFrameECG::scaleChanged));
    connect(checkAnnotations, &QCheckBox::toggled, this,
            [this](bool on) { display->setShowAnnotations(on); });
    connect(checkFilteredECG, &QCheckBox::toggled, this, on(&TFrameECG::filteredChanged));
    connect(btSaveEvent, &QPushButton::clicked, this, on(&TFrameECG::saveEvent));
    connect(display, &TLinearEcgDisplay::OnSelectBeat, this, [this] { displaySelectedBeat(false); });
    connect(display, &TLinearEcgDisplay::OnDblClick, this, [this] { displaySelectedBeat(true); });
    // CustomContextMenu makes a right click emit customContextMenuRequested instead of showing a
    // default menu.
    display->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(display, &QWidget::customContextMenuRequested, this, [this, guard](QPoint pos) {
        holter::guarded(guard, [this] { fillPopupMenu(); });
        // The menu pops up after guarded returns, at the click position mapped to screen
        // coordinates.
        popupMenu->popup(display->mapToGlobal(pos));
    });
    channels->update();
}

TFrameECG::~TFrameECG() = default;

void TFrameECG::setStudy(THolterStudy* s)
{
    // s is dereferenced with no null check, so it must point to a study.
    study = s;
    TSignal* signal = s->signal;
    // Each call replaces the previous filter with one built on the new signal.
    filter = std::make_unique<TECGFilter>(signal, filterSettings);
    // The filtered view can only be chosen for signals sampled at 250 Hz.
    checkFilteredECG->setEnabled(signal && signal->samplingRate == 250);
    followStudy(*s, [this] { display->updateGraphic(); }, {});
    display->setSignal(signal);
    display->setBeatList(s->beats);
    display->setBeatClassification(s->classification);
    display->setSelectionMode(1);
    display->setSignalStart(holter::recordingStartDateTime(s->recordingDateTime));
    for (const auto& [label, colour] : beatColors)
        display->setColorCode(QString::fromStdString(label), colour);
    // Without a signal, three channel toggles are shown.
    channels->setChannelCount(signal ? signal->channelCount : 3);
}

void TFrameECG::showBeat(int beatIndex)
{
    TBeat beat;
    // Does nothing without a study or beat list, or when beatIndex names no beat.
    if (!study || !study->beats || !study->beats->getBeat(beatIndex, beat))
        return;
    display->setSelectedBeatId(beatIndex);
    // Centres the strip on the beat's channel-0 fiducial: a fiducial at 100 s in a 10 s view gives
    // a start of 95 s.
    display->setStartTime(beat.getChannelValue(0, TChannelMeasure::Fiducial) - 0.5 * display->getViewTime());
}

// The strip lets go of the study's data, which the window frees before it
// hides (a focus change then redraws the strip), and the filter chain,
// which detaches from the study's signal, goes while that signal is there.
void TFrameECG::studyClosing()
{
    display->setBeatList(nullptr);
    display->setBeatClassification(nullptr);
    display->setSignal(nullptr);
    filter.reset();
}

bool TFrameECG::ecgFiltered() const { return checkFilteredECG->isChecked(); }

void TFrameECG::displaySelectedBeat(bool doubleClick)
{
    if (doubleClick)
        emit beatDoubleClicked(display->getSelectedBeatId());
    else
        emit selectBeat(display->getSelectedBeatId());
}

void TFrameECG::scaleChanged()
{
    // The text is turned from the local decimal form to the plain form before its leading number
    // is read, so "1,5" becomes 1.5.
    const double value = holter::numtext::leadingDouble(holter::plainDecimalText(edScale->text()).toStdString());
    // Values not above zero leave the current scale unchanged.
    if (value > 0)
        display->setHeightUnit(value);
}

void TFrameECG::filteredChanged()
{
    if (!study || !filter)
        return;
    // The cast gives both branches of the conditional the same pointer type.
    display->setSignal(checkFilteredECG->isChecked() ? filter->output : static_cast<TSignal*>(study->signal));
}

void TFrameECG::fillPopupMenu()
{
    // Everything starts disabled, so with no selected beat every edit stays unavailable.
    for (QAction* a : {miReclassifyClass->menuAction(), miReclassifyBeat->menuAction(), miDelete, miUndelete})
        a->setEnabled(false);
    TBeat beat;
    if (!study || !study->beats || !study->beats->getBeat(display->getSelectedBeatId(), beat))
        return;
    const holter::BeatEditMenuState state = holter::beatEditMenuState(&beat);
    miReclassifyClass->menuAction()->setEnabled(state.reclassifyClass);
    miReclassifyBeat->menuAction()->setEnabled(state.reclassifyBeat);
    miDelete->setEnabled(state.deleteBeat);
    miUndelete->setEnabled(state.undeleteBeat);

    auto guard = holter::HandlerGuard::showing(this, QString());
    for (QMenu* menu : {miReclassifyClass, miReclassifyBeat}) {
        // Both submenus are rebuilt on each opening; clearing them first keeps items from piling
        // up, and without a classification they stay empty.
        menu->clear();
        if (!study->classification)
            continue;
        // Walks the subtype labels until getSubtypeLabel returns null; each item keeps its label's
        // index in its data.
        for (int k = 0; const char* label = study->classification->getSubtypeLabel(k); ++k) {
            QAction* item = menu->addAction(QString::fromUtf8(label));
            item->setData(k);
            const bool whole = menu == miReclassifyClass;
            connect(item, &QAction::triggered, this, [this, guard, k, whole] {
                // k and whole are copied into the slot, so each item reclassifies with its own
                // index.
                holter::guarded(guard, [&] { whole ? reclassifyClass(k) : reclassifyBeat(k); });
            });
        }
    }
}

void TFrameECG::deleteBeat()
{
    holter::WaitCursor wait;
    study->deleteBeat(display->getSelectedBeatId());
}

void TFrameECG::undeleteBeat()
{
    holter::WaitCursor wait;
    study->undeleteBeat(display->getSelectedBeatId());
}

void TFrameECG::reclassifyClass(int labelIndex)
{
    TBeat beat;
    // Reads the selected beat again when the item fires and checks again that the beat may be
    // reclassified.
    if (!study->beats->getBeat(display->getSelectedBeatId(), beat) || !holter::canReclassifyClass(beat))
        return;
    // The label is fetched again by index; a null label ends the call without changes.
    const char* label = study->classification->getSubtypeLabel(labelIndex);
    if (!label)
        return;
    holter::WaitCursor wait;
    // Relabels the whole class the beat belongs to, by its classId.
    study->reclassifyClass(beat.classId, label);
}

void TFrameECG::reclassifyBeat(int labelIndex)
{
    // The id is read once, so the beat that is checked is the beat that is changed.
    const int id = display->getSelectedBeatId();
    TBeat beat;
    if (!study->beats->getBeat(id, beat) || !holter::canReclassifyBeat(beat))
        return;
    const char* label = study->classification->getSubtypeLabel(labelIndex);
    if (!label)
        return;
    holter::WaitCursor wait;
    study->reclassifyBeat(id, label);
}

void TFrameECG::saveEvent()
{
    // Without a study or an event list there is nowhere to put the event.
    if (!study || !study->events)
        return;
    // Refused before the event is asked for or held.
    study->checkStorable();
    const double signalStart = display->getSignalStart();
    TSignal* signal = display->getSignal();
    // The duration is truncated to whole seconds: 86399.7 s gives 86399.
    const int recordingLength = signal ? static_cast<int>(signal->getDuration()) : 0;
    // The strip may start before the recording (its first beat centred) or
    // run past its end; the event editor refuses such a start.
    const double stripStart = std::clamp(display->getStartTime(), 0.0, double(recordingLength));
    // The proposed event uses the clamped start, so -3 s becomes 0 and 90000 s in an 86400 s
    // recording becomes 86400. It also gets the view length in whole seconds, an empty
    // description, and the in-report flag set.
    const TEventEntry proposed{holter::recordingTimeToDateTime(signalStart, stripStart),
                               static_cast<int>(display->getViewTime()), QString(), true};
    TFormEventEditor editor(this, signalStart, recordingLength, proposed);
    const std::optional<TEventEntry> entry = editor.ask();
    if (!entry)
        return;
    // The event is in the study's list before the save is tried.
    holter::addEvent(*study->events, signalStart, *entry);
    // Held by the study when the disk refuses it now (its close stores it or
    // asks): the events list shows it either way, marked as not stored.
    try {
        holter::saveEvents(*study, StudyEdit::StoreEvent);
    } catch (...) {
        emit eventAdded();
        throw;
    }
    emit eventAdded();
}
