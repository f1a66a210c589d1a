#include "views/ui/frArrhythmia.h"

#include "analysis/result.h"
#include "model/holterStudy.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"
#include "views/arrhythmiaEvents.h"
#include "views/ui/frameParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace holter;

namespace {

// Both controls are painted once per filling.
class UpdateBracket {
public:
    explicit UpdateBracket(QWidget* w) : w(w) { w->setUpdatesEnabled(false); }
    ~UpdateBracket() { w->setUpdatesEnabled(true); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    QWidget* w;
};

} // namespace

template <class Handler>
void TFrameArrhythmia::guarded(Handler&& handler)
{
    holter::guarded(HandlerGuard::showing(this, uiText("Error no especificado")), std::forward<Handler>(handler));
}

TFrameArrhythmia::TFrameArrhythmia(QWidget* owner) : TStudyFrame(owner)
{
    setObjectName(QStringLiteral("arrhythmia"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(29);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(3);
    treeArrhythmia = new QTreeWidget(Splitter1);
    treeArrhythmia->setObjectName(QStringLiteral("treeArrhythmia"));
    treeArrhythmia->setHeaderHidden(true);
    // Long captions scroll sideways rather than being cut short.
    treeArrhythmia->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeArrhythmia->header()->setStretchLastSection(false);
    treeArrhythmia->setIndentation(19);
    treeArrhythmia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listArrhythmia = new QListWidget(Splitter1);
    listArrhythmia->setObjectName(QStringLiteral("listArrhythmia"));
    listArrhythmia->setViewMode(QListView::ListMode);
    listArrhythmia->setFlow(QListView::TopToBottom);
    listArrhythmia->setWrapping(true);
    listArrhythmia->setResizeMode(QListView::Adjust);
    listArrhythmia->setSelectionMode(QAbstractItemView::SingleSelection);
    listArrhythmia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Splitter1->addWidget(treeArrhythmia);
    Splitter1->addWidget(listArrhythmia);
    Splitter1->setStretchFactor(1, 1);
    // The kinds with their counts stay whole in the font in use.
    Splitter1->setSizes({holter::fontScaled(*this, 233), 600});
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { treeSized = true; });

    PopupMenu1 = new QMenu(this);
    miDeleteEvent = PopupMenu1->addAction(uiText("Borrar Evento"));
    // It acts on the chosen row: enabled while one is chosen.
    miDeleteEvent->setEnabled(false);
    connect(miDeleteEvent, &QAction::triggered, this, [this] { guarded([this] { miDeleteEventClick(); }); });
    listArrhythmia->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listArrhythmia, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (miDeleteEvent->isVisible())
            PopupMenu1->popup(listArrhythmia->viewport()->mapToGlobal(p));
    });

    // The selection follows the current item on a click, so the list waits
    // for the selection: the node it reads.
    connect(treeArrhythmia, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded([this] { fillEventList(); }); });
    connect(listArrhythmia, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { listArrhythmiaSelectItem(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);
}

TFrameArrhythmia::~TFrameArrhythmia() = default;

void TFrameArrhythmia::setStudy(THolterStudy* s)
{
    study = s;
    followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = recordingStartDateTime(study->recordingDateTime);
    refresh();
}

bool TFrameArrhythmia::selectedCode(int& code) const
{
    QTreeWidgetItem* node = treeArrhythmia->currentItem();
    if (!node || !node->isSelected())
        return false;
    code = node->data(0, Qt::UserRole).toInt();
    return true;
}

void TFrameArrhythmia::refresh()
{
    if (!study)
        return;
    int position = 0;
    {
        const std::vector<QTreeWidgetItem*> items = preOrder(treeArrhythmia);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == treeArrhythmia->currentItem())
                position = static_cast<int>(i);
    }
    {
        const QSignalBlocker block(treeArrhythmia);
        UpdateBracket bracket(treeArrhythmia);
        treeArrhythmia->clear();
        std::vector<QTreeWidgetItem*> nodes;
        const auto& kinds = arrhythmiaKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            QTreeWidgetItem* item = kinds[i].parent < 0
                                        ? new QTreeWidgetItem(treeArrhythmia)
                                        : new QTreeWidgetItem(nodes[static_cast<size_t>(kinds[i].parent)]);
            item->setText(0, arrhythmiaNodeCaption(*study, static_cast<int>(i)));
            item->setData(0, Qt::UserRole, kinds[i].code);
            nodes.push_back(item);
        }
        for (QTreeWidgetItem* node : nodes)
            if (node->childCount() > 0)
                node->setExpanded(true);
    }
    fitTree();
    const std::vector<QTreeWidgetItem*> items = preOrder(treeArrhythmia);
    treeArrhythmia->setCurrentItem(items.at(static_cast<size_t>(position)));
    fillEventList();
}

void TFrameArrhythmia::showEvent(QShowEvent* event)
{
    TStudyFrame::showEvent(event);
    fitTree();
}

void TFrameArrhythmia::fitTree()
{
    // The kinds with their counts whole, up to half the view, until the
    // user moves the splitter.
    if (treeSized)
        return;
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    int widest = 0;
    for (QTreeWidgetItem* item : preOrder(treeArrhythmia))
        widest = std::max(widest, treeArrhythmia->fontMetrics().horizontalAdvance(item->text(0))
                                      + (item->parent() ? 2 : 1) * treeArrhythmia->indentation());
    const int needed = widest + 2 * treeArrhythmia->frameWidth()
                       + treeArrhythmia->verticalScrollBar()->sizeHint().width() + 12;
    if (total > 0 && needed > sizes.value(0))
        Splitter1->setSizes({std::min(needed, total / 2), total - std::min(needed, total / 2)});
}

void TFrameArrhythmia::fillEventList()
{
    const QSignalBlocker block(listArrhythmia);
    listArrhythmia->clear();
    miDeleteEvent->setEnabled(false);
    int code = -1;
    if (!study || !selectedCode(code))
        return;
    const TEventList* events = arrhythmiaEvents(*study, code);
    if (!events)
        return;
    UpdateBracket bracket(listArrhythmia);
    for (size_t i = 0; i < events->events.size(); ++i) {
        auto* row = new QListWidgetItem(arrhythmiaRowCaption(code, events->events[i], recordingStart), listArrhythmia);
        row->setData(Qt::UserRole, static_cast<int>(i));
    }
}

void TFrameArrhythmia::listArrhythmiaSelectItem()
{
    const QList<QListWidgetItem*> rows = listArrhythmia->selectedItems();
    miDeleteEvent->setEnabled(!rows.isEmpty());
    int code = -1;
    if (rows.isEmpty() || !study || !selectedCode(code))
        return;
    if (const TEventList* events = arrhythmiaEvents(*study, code)) {
        const int index = rows.front()->data(Qt::UserRole).toInt();
        if (index >= 0 && index < static_cast<int>(events->events.size())) {
            const TEvent& e = events->events[static_cast<size_t>(index)];
            emit selectSpan(e.time, e.time + e.duration);
        }
    }
    miDeleteEvent->setVisible(code == kPauseCode && listArrhythmia->count() > 0);
}

void TFrameArrhythmia::miDeleteEventClick()
{
    int code = -1;
    if (!study || !selectedCode(code) || code != kPauseCode)
        return;
    const QList<QListWidgetItem*> rows = listArrhythmia->selectedItems();
    if (rows.isEmpty())
        return;
    if (!userMessages().confirmDeletion(this, uiText("¿Eliminar el evento seleccionado?")))
        return;
    bool removed = false;
    try {
        removed = removePause(*study, listArrhythmia->row(rows.front()));
    } catch (const holter::StudyEditError&) {
        // Held as every correction the disk refused: shown, then told.
        study->notifyResultsUpdated();
        throw;
    }
    if (!removed)
        return;
    // The tables, graphics and this view show the pause results anew.
    study->notifyResultsUpdated();
}
