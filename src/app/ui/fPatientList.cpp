#include "app/ui/fPatientList.h"
#include "platform/i18n.h"

#include "app/patientRows.h"
#include "app/ui/fPatientData.h"
#include "model/holterDatabase.h"
#include "platform/ui/userMessages.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

using holter::i18n::textId;

TFormPatientList::TFormPatientList(THolterDatabase* database, TFormPatientData& patientData, QWidget* parent)
    : THolterDialog(parent), database(database), patientData(patientData)
{
    setObjectName(QStringLiteral("FormPatientList"));
    setWindowTitle(text("Lista de pacientes"));
    setFixedSize(480, 330);

    listPatients = new QTreeWidget(this);
    listPatients->setObjectName(QStringLiteral("listPatients"));
    listPatients->setGeometry(8, 8, 368, 314);
    listPatients->setRootIsDecorated(false);
    listPatients->setUniformRowHeights(true);
    listPatients->setSelectionMode(QAbstractItemView::SingleSelection);
    listPatients->setSelectionBehavior(QAbstractItemView::SelectRows);
    listPatients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listPatients->setHeaderLabels({text("N°"), text("Apellido"), text("Nombre"), text("Historia Clínica")});
    const int widths[4] = {50, 100, 100, 100};
    for (int c = 0; c < 4; ++c)
        listPatients->setColumnWidth(c, widths[c]);
    listPatients->header()->setSectionsClickable(true);
    listPatients->header()->setSortIndicatorShown(false);

    auto action = [this](const char* name, const char* caption, void (TFormPatientList::*handler)(),
                         QPushButton*& button, int y) {
        auto* a = new QAction(text(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this,
                [this, handler] { holter::guarded(guard(), [this, handler] { (this->*handler)(); }); });
        button = new QPushButton(a->text(), this);
        button->setGeometry(386, y, 86, 28);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
        return a;
    };
    ActionOK = action("ActionOK", textId("Aceptar"), &TFormPatientList::ActionOKExecute, btOK, 8);
    ActionCancel =
        action("ActionCancel", textId("Cancelar"), &TFormPatientList::ActionCancelExecute, btCancel, 40);
    ActionNew = action("ActionNew", textId("Nuevo..."), &TFormPatientList::ActionNewExecute, btNew, 90);
    ActionEdit =
        action("ActionEdit", textId("Modificar..."), &TFormPatientList::ActionEditExecute, btEdit, 122);
    ActionDelete =
        action("ActionDelete", textId("Eliminar"), &TFormPatientList::ActionDeleteExecute, btDelete, 154);
    btOK->setDefault(true);

    connect(listPatients, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(listPatients, &QTreeWidget::itemDoubleClicked, this,
            [this] { holter::guarded(guard(), [this] { listPatientsDblClick(); }); });
    connect(listPatients->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { holter::guarded(guard(), [this, column] { listPatientsColumnClick(column); }); });
    updateActions();
}

int TFormPatientList::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormPatientList::FormShow()
{
    fillPatientList();
    listPatients->setFocus();
}

void TFormPatientList::fillPatientList()
{
    listPatients->clear();
    for (const holter::PatientRow& row : holter::readPatientRows(*database)) {
        auto* item = new QTreeWidgetItem(listPatients);
        for (int c = 0; c < 4; ++c)
            item->setText(c, row.cells[c]);
    }
    listPatients->setCurrentItem(nullptr);
    listPatients->clearSelection();
    updateActions();
}

int TFormPatientList::selectedNumber() const
{
    const auto selected = listPatients->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->text(0).toInt();
}

void TFormPatientList::updateActions()
{
    const bool any = !listPatients->selectedItems().isEmpty();
    ActionOK->setEnabled(any);
    ActionEdit->setEnabled(any);
    ActionDelete->setEnabled(any);
}

void TFormPatientList::ActionOKExecute()
{
    const auto selected = listPatients->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* row = selected.front();
    patientId = row->text(0).toInt();
    patientSurname = row->text(1);
    patientName = row->text(2);
    patientHospitalID = row->text(3);
    done(mrOk);
}

void TFormPatientList::ActionCancelExecute()
{
    done(mrCancel);
}

void TFormPatientList::ActionNewExecute()
{
    patientData.newPatient = true;
    if (patientData.exec() != mrOk)
        return;
    database->addPatient(patientData.patient);
    fillPatientList();
}

void TFormPatientList::ActionEditExecute()
{
    if (listPatients->selectedItems().isEmpty())
        return;
    const int id = selectedNumber();
    patientData.newPatient = false;
    // The stored record, not the list's cells.
    if (!database->findPatient(id, patientData.patient))
        return;
    if (patientData.exec() != mrOk)
        return;
    database->updatePatient(patientData.patient);
    fillPatientList();
}

void TFormPatientList::ActionDeleteExecute()
{
    if (listPatients->selectedItems().isEmpty())
        return;
    const int id = selectedNumber();
    // Deleting the patient of a study would leave the study nameless for good.
    if (const std::vector<int> studies = holter::studiesOfPatient(*database, id); !studies.empty()) {
        QStringList numbers;
        for (int study : studies)
            numbers << QString::number(study);
        holter::userMessages().showWarning(
            this, QString::fromStdString(holter::i18n::translateFormat(
                      holter::i18n::kDefaultDomain,
                      "El paciente no se puede eliminar porque tiene estudios (N° %s). Elimine antes esos estudios "
                      "en el Organizador de estudios."))
                      .replace(QStringLiteral("%s"), numbers.join(QStringLiteral(", "))));
        return;
    }
    if (!holter::userMessages().confirmDeletion(
            this, text("ATENCIÓN: se eliminarán los datos del paciente seleccionado. Sólo se recomienda hacer esto si "
                       "el paciente no tiene estudios asociados. ¿Desea eliminar los datos del paciente?")))
        return;
    database->deletePatient(id);
    fillPatientList();
}

void TFormPatientList::listPatientsColumnClick(int column)
{
    sortColumn = column;
    std::vector<holter::PatientRow> rows;
    for (int i = 0; i < listPatients->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = listPatients->topLevelItem(i);
        holter::PatientRow row;
        row.id = item->text(0).toInt();
        for (int c = 0; c < 4; ++c)
            row.cells[c] = item->text(c);
        rows.push_back(row);
    }
    holter::sortPatientRows(rows, column);
    const int selected = selectedNumber();
    const bool anySelected = !listPatients->selectedItems().isEmpty();
    listPatients->clear();
    for (const holter::PatientRow& row : rows) {
        auto* item = new QTreeWidgetItem(listPatients);
        for (int c = 0; c < 4; ++c)
            item->setText(c, row.cells[c]);
        if (anySelected && row.id == selected)
            item->setSelected(true);
    }
    updateActions();
}

void TFormPatientList::listPatientsDblClick()
{
    ActionOK->trigger();
}
