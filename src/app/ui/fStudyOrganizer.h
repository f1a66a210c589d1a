#pragma once
// Removes studies from the database, saves a study into an archive and loads
// one from an archive, on the open-study dialog's list and sorting.
#include "app/studyList.h"
#include "platform/ui/holterDialog.h"

#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class THolterDatabase;

class TFormStudyOrganizer : public THolterDialog {
    Q_OBJECT
public:
    // The database is not owned.
    explicit TFormStudyOrganizer(THolterDatabase* database, QWidget* parent = nullptr);

    // Refills the list, resets the sort and runs modally; always 2.
    int exec() override;

    void fillStudyList();
    void listStudiesColumnClick(int column);
    void ActionDeleteExecute();
    void ActionArchiveSaveExecute();
    void ActionArchiveLoadExecute();

    holter::StudyListSort sort;

    QTreeWidget* listStudies;
    QAction* ActionDelete;
    QAction* ActionArchiveSave;
    QAction* ActionArchiveLoad;
    QPushButton* btDelete;
    QPushButton* btArchiveSave;
    QPushButton* btArchiveLoad;
    QPushButton* btClose;
    QMenu* PopupMenu1;

private:
    void showRows(int chosenId); // chosenId: the row to keep chosen, or -1
    // Delete and archive-save are enabled exactly while a row is selected.
    void actionsUpdate();
    // The selected row; null without one.
    const holter::StudyListRow* selectedRow() const;

    THolterDatabase* database;
    std::vector<holter::StudyListRow> rows;
};
