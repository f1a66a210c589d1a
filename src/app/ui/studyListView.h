#pragma once
// The list of studies the open-study dialog and the organizer show: number,
// surname, name, date and state; one row chosen at a time.
#include "app/studyList.h"

#include <vector>

class QTreeWidget;
class QWidget;

namespace holter {

// The list with its five captioned columns; a click on a heading is the
// caller's to sort by.
QTreeWidget* createStudyListView(QWidget* parent);
// Shows the rows in their order; the study numbered chosenId, when listed,
// is the chosen row.
void showStudyRows(QTreeWidget& list, const std::vector<StudyListRow>& rows, int chosenId);
// The number of the chosen study, or -1.
int chosenStudyId(const QTreeWidget& list);

} // namespace holter
