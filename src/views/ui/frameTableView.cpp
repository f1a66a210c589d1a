#include "views/ui/frameTableView.h"

#include "views/hourTables.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace holter {

QTableWidget* createReportTable(QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setShowGrid(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->setWordWrap(false);
    return t;
}

void fillReportTable(QTableWidget& table, const TTableContent& content)
{
    const QSignalBlocker quiet(table);
    table.clearContents();
    table.setColumnCount(static_cast<int>(content.headers.size()));
    table.setHorizontalHeaderLabels(content.headers);
    table.setRowCount(static_cast<int>(content.rows.size()));
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList& row = content.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.size() && c < table.columnCount(); ++c)
            table.setItem(r, c, new QTableWidgetItem(row[c]));
    }
    // A width is the least its column gets: the heading stays whole in the
    // font and language in use.
    for (int c = 0; c < static_cast<int>(content.widths.size()) && c < table.columnCount(); ++c)
        if (content.widths[static_cast<std::size_t>(c)] > 0)
            table.setColumnWidth(c, std::max(content.widths[static_cast<std::size_t>(c)],
                                             table.horizontalHeader()->sectionSizeHint(c)));
    if (content.widths.empty())
        table.resizeColumnsToContents();
    table.clearSelection();
}

QAbstractButton* createViewButton(const QString& caption, QButtonGroup& group, QWidget* parent, int width)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedSize(width, 40);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group.addButton(b);
    return b;
}

} // namespace holter
