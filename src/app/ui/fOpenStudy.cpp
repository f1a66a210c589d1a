#include "app/ui/fOpenStudy.h"

#include "app/ui/studyListView.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/userMessages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormOpenStudy::TFormOpenStudy(THolterDatabase* db, int lastStudyId, std::function<void()> organizer,
                               QWidget* parent)
    : THolterDialog(parent), studyId(lastStudyId), database(db), showOrganizer(std::move(organizer))
{
    setObjectName(QStringLiteral("FormOpenStudy"));
    setWindowTitle(text("Abrir estudio"));
    unknownError = text("Error no especificado");

    listStudies = holter::createStudyListView(this);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btOrganizer = new QPushButton(text("Organizador de estudios..."), this);
    btOrganizer->setObjectName(QStringLiteral("btOrganizer"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btOrganizer);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listStudies, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(btOK, &QPushButton::clicked, this, &TFormOpenStudy::accept);
    connect(btCancel, &QPushButton::clicked, this, &TFormOpenStudy::reject);
    connectGuarded(btOrganizer, &QPushButton::clicked, &TFormOpenStudy::ActionOrganizerExecute);
    connect(listStudies->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        holter::guarded(guard(), [this, column] { listStudiesColumnClick(column); });
    });
    // A double click on no row finds the action disabled and does nothing.
    connect(listStudies, &QTreeWidget::itemDoubleClicked, this, [this] {
        ActionOKUpdate();
        if (btOK->isEnabled())
            accept();
    });
    connect(listStudies, &QTreeWidget::itemSelectionChanged, this, [this] { ActionOKUpdate(); });
    ActionOKUpdate();
}

ModalResult TFormOpenStudy::showModal()
{
    fillStudyList();
    // Enter opens at once: the study chosen last time, else the first row.
    const int last = studyId;
    studyId = 0;
    sort = {};
    QTreeWidgetItem* chosen = listStudies->topLevelItem(0);
    for (int i = 0; i < listStudies->topLevelItemCount(); ++i)
        if (listStudies->topLevelItem(i)->data(0, Qt::UserRole).toInt() == last)
            chosen = listStudies->topLevelItem(i);
    if (chosen) {
        listStudies->setCurrentItem(chosen);
        chosen->setSelected(true);
        listStudies->scrollToItem(chosen);
    }
    listStudies->setFocus();
    return execute();
}

void TFormOpenStudy::fillStudyList()
{
    if (!database)
        throw holter::DialogError("TFormOpenStudy : no hay base de datos de estudios");
    rows = holter::readStudyList(*database);
    showRows();
}

void TFormOpenStudy::showRows()
{
    // The chosen study stays chosen across a sort.
    holter::showStudyRows(*listStudies, rows, holter::chosenStudyId(*listStudies));
    ActionOKUpdate();
}

void TFormOpenStudy::listStudiesColumnClick(int column)
{
    sort.click(column);
    holter::sortStudyRows(rows, sort);
    showRows();
}

void TFormOpenStudy::ActionOKUpdate()
{
    btOK->setEnabled(!listStudies->selectedItems().isEmpty());
}

void TFormOpenStudy::ActionOKExecute()
{
    accept();
}

bool TFormOpenStudy::validate()
{
    const int chosen = holter::chosenStudyId(*listStudies);
    if (chosen < 0)
        return false;
    studyId = chosen;
    if (database->isStudyOpen(studyId)) {
        holter::userMessages().showMessage(this, text("El estudio seleccionado ya se encuentra abierto en edición"));
        return false;
    }
    return true;
}

void TFormOpenStudy::ActionOrganizerExecute()
{
    if (showOrganizer)
        showOrganizer();
    fillStudyList();
}
