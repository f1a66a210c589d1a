#pragma once
// "Abrir estudio": the stored studies that were acquired or processed,
// sortable by any column; the chosen study's number is the answer, left in
// studyId (result 1). A study already open in a window is refused with a message.
#include "app/studyList.h"
#include "platform/ui/holterDialog.h"

#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;
class THolterDatabase;

class TFormOpenStudy : public THolterDialog {
    Q_OBJECT
public:
    // The database is not owned. `lastStudyId` is chosen when the list
    // shows it; `showOrganizer` runs from the dialog's own button, and the
    // list is read again after it whatever it did.
    TFormOpenStudy(THolterDatabase* database, int lastStudyId, std::function<void()> showOrganizer,
                   QWidget* parent = nullptr);

    // Refills the list, resets the choice and the sort, and runs modally.
    ModalResult showModal();

    // Rows in the database's order, as every show and every refill after
    // the organizer leaves them.
    void fillStudyList();
    void listStudiesColumnClick(int column);
    void ActionOKExecute();
    void ActionOrganizerExecute();

    int studyId = 0;
    holter::StudyListSort sort;

    QTreeWidget* listStudies;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btOrganizer;

protected:
    bool validate() override;

private:
    void showRows();
    void ActionOKUpdate();

    THolterDatabase* database;
    std::function<void()> showOrganizer;
    std::vector<holter::StudyListRow> rows;
};
