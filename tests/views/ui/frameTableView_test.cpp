// The tables' column widths: the laid-out width is the least a column gets,
// so a heading wider than it in the font in use stays whole.
#include "views/ui/frameTableView.h"

#include "support/qtApp.h"
#include "views/hourTables.h"

#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(ReportTable, LaidOutWidthsGrowToTheirHeadingsAndNeverShrink)
{
    testApp();
    std::unique_ptr<QTableWidget> table(holter::createReportTable(nullptr));
    holter::TTableContent content;
    content.headers = {QStringLiteral("Hora (inicio)"), QStringLiteral("Taquicardias supraventriculares"),
                       QStringLiteral("FC")};
    content.rows = {{QStringLiteral("08:17"), QStringLiteral("-"), QStringLiteral("74")}};
    content.widths = {30, 40, 300};
    holter::fillReportTable(*table, content);

    for (int c : {0, 1}) {
        EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->sectionSizeHint(c)) << c;
        EXPECT_GT(table->columnWidth(c), content.widths[static_cast<std::size_t>(c)]) << c;
    }
    EXPECT_EQ(table->columnWidth(2), 300);
}
