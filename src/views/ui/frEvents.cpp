#include "views/ui/frEvents.h"

#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/signal.h"
#include "platform/dateText.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"
#include "views/eventInput.h"
#include "views/ui/fEventEdit.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using holter::uiText;
constexpr int kDescriptionColumnIndex = 1;
constexpr int kColumnWidths[] = {30, 200, 120, 100, 80};

// The number of an event the study holds but its file does not yet.
QString notStoredMark(int number)
{
    using namespace holter::i18n;
    return QString::fromStdString(
        fillIn(translateFormat(kDefaultDomain, "%s (sin guardar)"), {std::to_string(number)}));
}
} // namespace

TFrameEvents::TFrameEvents(QWidget* owner) : TStudyFrame(owner)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this, bar](const char* caption, const char* hint, const char* name) {
        QAction* a = bar->addAction(uiText(caption));
        a->setToolTip(uiText(hint));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    using holter::i18n::textId;
    ActionNew = action(textId("Nuevo"), textId("Agregar un nuevo evento"), "ActionNew");
    ActionEdit = action(textId("Editar"), textId("Modificar las propiedades del evento"), "ActionEdit");
    ActionDelete = action(textId("Eliminar"), textId("Eliminar el evento"), "ActionDelete");

    listEvents = new QTreeWidget(this);
    listEvents->setObjectName(QStringLiteral("listEvents"));
    listEvents->setRootIsDecorated(false);
    listEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    listEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listEvents->setHeaderLabels({uiText("#"), uiText("Descripción"), uiText("Fecha/hora Inicio"), uiText("Duración (seg.)"),
                                 uiText("¿En informe?")});
    for (int i = 0; i < 5; ++i)
        listEvents->setColumnWidth(i, kColumnWidths[i]);
    // The room beyond the columns goes to the descriptions, not to the last column.
    listEvents->header()->setStretchLastSection(false);
    listEvents->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(listEvents, 1);

    auto guard = holter::HandlerGuard::showing(this, QString());
    auto on = [this, guard](void (TFrameEvents::*handler)()) {
        return [this, guard, handler] { holter::guarded(guard, [this, handler] { (this->*handler)(); }); };
    };
    connect(ActionNew, &QAction::triggered, this, on(&TFrameEvents::newEvent));
    connect(ActionEdit, &QAction::triggered, this, on(&TFrameEvents::editEvent));
    connect(ActionDelete, &QAction::triggered, this, on(&TFrameEvents::deleteEvent));
    connect(listEvents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        updateActions();
        if (!item)
            return;
        emit selectEvent(listEvents->indexOfTopLevelItem(item));
    });
    connect(listEvents, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ActionEdit->isEnabled())
            ActionEdit->trigger();
    });
    updateActions();
}

void TFrameEvents::setStudy(THolterStudy* s)
{
    study = s;
    recordingStart = holter::recordingStartDateTime(s->recordingDateTime);
    refresh();
}

void TFrameEvents::refresh()
{
    listEvents->clear();
    if (study && study->events) {
        THolterEventList& events = *study->events;
        const std::vector<bool> stored = events.storedFlags();
        for (int i = 0; i < events.getCount(); ++i) {
            const THolterEvent* e = events.getEvent(i);
            auto* item = new QTreeWidgetItem(listEvents);
            item->setText(0, stored[static_cast<size_t>(i)] ? QString::number(i + 1) : notStoredMark(i + 1));
            item->setText(1, QString::fromStdString(e->description));
            item->setText(2, holter::formatEventDateTime(holter::recordingTimeToDateTime(recordingStart, e->start)));
            item->setText(3, QString::number(static_cast<long long>(e->length)));
            item->setText(4, e->inReport ? uiText("sí") : QStringLiteral("-"));
        }
    }
    fitColumns();
    updateActions();
}

// The other columns as wide as their headings and texts (the start's dates
// and times), never cut; the descriptions take the width they leave in the
// list, and at least their own, so a description is cut only where the list
// has no room. Run again once the list is laid out, in its own fonts.
void TFrameEvents::fitColumns()
{
    const QAbstractItemView* view = listEvents;
    int others = 0;
    for (int c = 0; c < listEvents->columnCount(); ++c) {
        if (c == kDescriptionColumnIndex)
            continue;
        listEvents->setColumnWidth(
            c, std::max({kColumnWidths[c], view->sizeHintForColumn(c), listEvents->header()->sectionSizeHint(c)}));
        others += listEvents->columnWidth(c);
    }
    listEvents->setColumnWidth(kDescriptionColumnIndex, std::max(kColumnWidths[kDescriptionColumnIndex],
                                                                 listEvents->viewport()->width() - others));
}

bool TFrameEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listEvents->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return TStudyFrame::eventFilter(watched, event);
}

void TFrameEvents::updateActions()
{
    const bool selected = listEvents->currentItem() != nullptr;
    ActionEdit->setEnabled(selected);
    ActionDelete->setEnabled(selected);
}

int TFrameEvents::recordingLength() const
{
    return study->signal ? static_cast<int>(study->signal->getDuration()) : 0;
}

void TFrameEvents::newEvent()
{
    if (!study || !study->events)
        return;
    // Refused before the event is asked for or held.
    study->checkStorable();
    TFormEventEditor editor(this, recordingStart, recordingLength(), {recordingStart, 10, QString(), true});
    const std::optional<TEventEntry> entry = editor.ask();
    if (!entry)
        return;
    holter::addEvent(*study->events, recordingStart, *entry);
    saveAndShow(StudyEdit::StoreEvent);
}

void TFrameEvents::editEvent()
{
    if (!study || !study->events)
        return;
    THolterEvent* event = study->events->getEvent(listEvents->indexOfTopLevelItem(listEvents->currentItem()));
    if (!event)
        return;
    // Refused before the event changes in the study.
    study->checkStorable();
    const TEventEntry shown{holter::recordingTimeToDateTime(recordingStart, event->start),
                            static_cast<int>(event->length), QString::fromStdString(event->description),
                            event->inReport};
    TFormEventEditor editor(this, recordingStart, recordingLength(), shown);
    const std::optional<TEventEntry> entry = editor.ask();
    if (!entry)
        return;
    holter::storeEvent(*event, recordingStart, *entry);
    saveAndShow(StudyEdit::StoreEvent);
}

void TFrameEvents::deleteEvent()
{
    if (!study || !study->events || !listEvents->currentItem())
        return;
    const int row = listEvents->indexOfTopLevelItem(listEvents->currentItem());
    study->checkStorable();
    if (!holter::userMessages().confirmDeletion(this, uiText("¿Eliminar el evento seleccionado?")))
        return;
    study->events->removeEvent(row);
    // Saved now, as new and edited events are: a crash keeps the deletion.
    saveAndShow(StudyEdit::RemoveEvent);
}

void TFrameEvents::saveAndShow(StudyEdit edit)
{
    // The list shows the events the study holds, also those the disk refused
    // now, marked: the study keeps them for its close, which stores them or
    // asks, and a user who saw the edit gone would make it again.
    try {
        holter::saveEvents(*study, edit);
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
}
