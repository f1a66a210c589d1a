#include "app/ui/studyListView.h"

#include "platform/i18n.h"
#include "platform/uiText.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace holter {

namespace {
constexpr int kColumnWidths[] = {70, 120, 120, 120, 80};
} // namespace

QTreeWidget* createStudyListView(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("listStudies"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->setHeaderLabels({uiText("Estudio N°"), uiText("Apellido"), uiText("Nombre"), uiText("Fecha estudio"), uiText("Estado")});
    for (int c = 0; c < 5; ++c)
        list->setColumnWidth(c, std::max(kColumnWidths[c], list->header()->sectionSizeHint(c)));
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    list->header()->setStretchLastSection(false);
    return list;
}

void showStudyRows(QTreeWidget& list, const std::vector<StudyListRow>& rows, int chosenId)
{
    list.clear();
    for (const StudyListRow& row : rows) {
        auto* item = new QTreeWidgetItem(&list);
        for (int c = 0; c < 5; ++c)
            item->setText(c, row.cell(c));
        item->setData(0, Qt::UserRole, row.id);
        if (row.id == chosenId) {
            list.setCurrentItem(item);
            item->setSelected(true);
        }
    }
    // Whole cells: a date in the user's format may be wider than the
    // column's first width.
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        list.resizeColumnToContents(c);
        list.setColumnWidth(c, std::max(list.columnWidth(c), kColumnWidths[c]));
        total += list.columnWidth(c);
    }
    // The dialog widens to show every column; none hides behind a scroll bar.
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    list.setMinimumWidth(total + 2 * list.frameWidth() + scrollBar);
}

int chosenStudyId(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(0, Qt::UserRole).toInt();
}

} // namespace holter
