#include "views/ui/frData.h"

#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/recordingStart.h"
#include "views/beatData.h"

#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void addNode(QTreeWidgetItem* parent, const holter::BeatDataNode& node)
{
    auto* item = new QTreeWidgetItem(parent, {node.text});
    for (const holter::BeatDataNode& child : node.children)
        addNode(item, child);
}
} // namespace

TFrameData::TFrameData(QWidget* owner) : TStudyFrame(owner)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(29);
    treeData = new QTreeWidget(this);
    treeData->setObjectName(QStringLiteral("treeData"));
    treeData->setHeaderHidden(true);
    treeData->setRootIsDecorated(false);
    treeData->setIndentation(19);
    treeData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(treeData, 1);
}

TFrameData::~TFrameData() = default;

void TFrameData::setStudy(THolterStudy* s)
{
    study = s;
    followStudy(*s, [this] { refresh(); }, {});
    recordingStart = holter::recordingStartDateTime(s->recordingDateTime);
}

void TFrameData::showBeat(int beatIndex)
{
    if (beatIndex == shownBeatId)
        return;
    shownBeatId = beatIndex;
    refresh();
}

void TFrameData::refresh()
{
    treeData->clear();
    if (!study || !study->beats)
        return;
    const std::optional<holter::BeatDataNode> tree =
        holter::beatDataTree(*study->beats, study->classification, study->signal, shownBeatId);
    if (!tree)
        return;
    treeData->setUpdatesEnabled(false);
    auto* top = new QTreeWidgetItem(treeData, {tree->text});
    for (const holter::BeatDataNode& child : tree->children)
        addNode(top, child);
    treeData->expandAll();
    treeData->scrollToItem(top, QAbstractItemView::PositionAtTop);
    treeData->setUpdatesEnabled(true);
}
