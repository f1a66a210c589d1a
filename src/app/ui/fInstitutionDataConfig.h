#pragma once
// The report letterheads: a list of them, browsed or edited one at a time,
// saved to the heading table at each change; "Predeterminado" makes one the
// default and copies it into the five "institution/" keys the report reads.
#include "platform/ui/holterDialog.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class THolterDatabase;

class TFormInstitutionDataConfig : public THolterDialog {
    Q_OBJECT
public:
    // Reads and stores its settings in the database, which is not owned.
    explicit TFormInstitutionDataConfig(THolterDatabase* database, QWidget* parent = nullptr);

    int exec() override;

    // Set by "Agregar", cleared by "Editar": whether OK appends a row.
    bool adding = false;

    QFrame* pnList;
    QTreeWidget* lvHeadings;
    QPushButton* btAdd;
    QPushButton* btEdit;
    QPushButton* btDel;
    QPushButton* btDefault;
    QFrame* pnEdit;
    QLineEdit* editInstitutionName;
    QLineEdit* editDepartment;
    QPlainTextEdit* memoData;
    QLineEdit* editLogo;
    QPushButton* Button1;
    QLabel* imgLogo;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btClose;

    void setEditMode(bool edit);
    void loadLogo();
    void clearLogo();
    // Refilled from the stored table, showing row shownBefore, when the
    // table cannot be saved.
    void storeHeadings(int shownBefore);

private:
    void FormShow();
    void fillList();
    void lvHeadingsChange();
    void updateButtons();
    void showRow(QTreeWidgetItem* row);
    void markDefaults();
    void btAddClick();
    void btEditClick();
    void Button1Click();
    void btOKClick();
    void btCancelClick();
    void btDelClick();
    void btDefaultClick();
    THolterDatabase* database;
};
