#pragma once
// The list views of the tables and HRV views: read-only tables with grid
// lines and whole-row selection, filled from computed texts; and the
// column of exclusive view buttons beside them.
#include <QString>

#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QTableWidget;
class QWidget;
namespace holter {
struct TTableContent;
}

namespace holter {

QTableWidget* createReportTable(QWidget* parent);
// Replaces headers and rows; the selection and scroll position go.
void fillReportTable(QTableWidget& table, const TTableContent& content);

// A flat, checkable button of the exclusive group, width x 40 px.
QAbstractButton* createViewButton(const QString& caption, QButtonGroup& group, QWidget* parent, int width);

} // namespace holter
