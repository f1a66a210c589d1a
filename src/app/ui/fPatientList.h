#pragma once
// The patient table: choose a patient, add, change or delete one. Results:
// 1 Aceptar with a patient chosen, 2 Cancelar.
#include "platform/ui/holterDialog.h"

#include <QString>

class QAction;
class QPushButton;
class QTreeWidget;
class TFormPatientData;
class THolterDatabase;

class TFormPatientList : public THolterDialog {
    Q_OBJECT
public:
    // The patient dialog adds and changes the patients; neither is owned.
    TFormPatientList(THolterDatabase* database, TFormPatientData& patientData, QWidget* parent = nullptr);

    // The patient chosen with Aceptar, as the list showed it.
    int patientId = 0;
    QString patientSurname;
    QString patientName;
    QString patientHospitalID;

    // Refills the list in the database's order.
    int exec() override;

    // The column of the last sort; 0 until a header is clicked.
    int getSortColumn() const { return sortColumn; }

    QTreeWidget* listPatients;
    QAction* ActionOK;
    QAction* ActionCancel;
    QAction* ActionNew;
    QAction* ActionEdit;
    QAction* ActionDelete;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btNew;
    QPushButton* btEdit;
    QPushButton* btDelete;

    void fillPatientList();

private:
    void FormShow();
    void ActionOKExecute();
    void ActionCancelExecute();
    void ActionNewExecute();
    void ActionEditExecute();
    void ActionDeleteExecute();
    void listPatientsColumnClick(int column);
    void listPatientsDblClick();
    // Aceptar, Modificar and Eliminar while a row is selected.
    void updateActions();
    int selectedNumber() const;

    int sortColumn = 0;
    THolterDatabase* database;
    TFormPatientData& patientData;
};
