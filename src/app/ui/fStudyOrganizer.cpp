#include "app/ui/fStudyOrganizer.h"

#include "app/ui/studyListView.h"

#include "app/settingsInputs.h"
#include "model/holterDatabase.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString archiveFilter()
{
    return QString::fromStdString(holter::i18n::tr("Estudios archivados")) + QStringLiteral(" (*.zip)");
}

} // namespace

TFormStudyOrganizer::TFormStudyOrganizer(THolterDatabase* db, QWidget* parent) : THolterDialog(parent), database(db)
{
    setObjectName(QStringLiteral("FormStudyOrganizer"));
    setWindowTitle(text("Organizador de estudios"));
    unknownError = text("Error no especificado");

    listStudies = holter::createStudyListView(this);
    listStudies->setContextMenuPolicy(Qt::CustomContextMenu);

    ActionDelete = new QAction(text("Eliminar"), this);
    ActionArchiveSave = new QAction(text("Guardar en archivo..."), this);
    ActionArchiveLoad = new QAction(text("Recuperar de archivo..."), this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({ActionDelete, ActionArchiveSave, ActionArchiveLoad});

    auto button = [this](QAction* action, const char* name) {
        auto* b = new QPushButton(action->text(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        return b;
    };
    btDelete = button(ActionDelete, "btDelete");
    btArchiveSave = button(ActionArchiveSave, "btArchiveSave");
    btArchiveLoad = button(ActionArchiveLoad, "btArchiveLoad");
    btClose = new QPushButton(text("Cerrar"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btDelete, btArchiveSave, btArchiveLoad})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listStudies, 1);
    layout->addLayout(buttons);
    resize(680, 360);

    auto guardedAction = [this](QAction* action, void (TFormStudyOrganizer::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            actionsUpdate();
            holter::guarded(guard(), [this, handler] { (this->*handler)(); });
            actionsUpdate();
        });
    };
    guardedAction(ActionDelete, &TFormStudyOrganizer::ActionDeleteExecute);
    guardedAction(ActionArchiveSave, &TFormStudyOrganizer::ActionArchiveSaveExecute);
    guardedAction(ActionArchiveLoad, &TFormStudyOrganizer::ActionArchiveLoadExecute);
    connect(btClose, &QPushButton::clicked, this, &TFormStudyOrganizer::reject);
    connect(listStudies->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        holter::guarded(guard(), [this, column] { listStudiesColumnClick(column); });
    });
    connect(listStudies, &QTreeWidget::itemSelectionChanged, this, [this] { actionsUpdate(); });
    connect(listStudies, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        actionsUpdate();
        PopupMenu1->popup(listStudies->viewport()->mapToGlobal(at));
    });
    actionsUpdate();
}

int TFormStudyOrganizer::exec()
{
    holter::guarded(guard(), [this] {
        fillStudyList();
        sort = {};
    });
    listStudies->setFocus();
    THolterDialog::exec();
    return mrCancel;
}

void TFormStudyOrganizer::fillStudyList()
{
    if (!database)
        throw holter::DialogError("TFormStudyOrganizer : no hay base de datos de estudios");
    rows = holter::readStudyList(*database);
    showRows(-1);
}

void TFormStudyOrganizer::showRows(int chosenId)
{
    holter::showStudyRows(*listStudies, rows, chosenId);
    actionsUpdate();
}

void TFormStudyOrganizer::listStudiesColumnClick(int column)
{
    const int chosenId = holter::chosenStudyId(*listStudies);
    sort.click(column);
    holter::sortStudyRows(rows, sort);
    showRows(chosenId);
}

const holter::StudyListRow* TFormStudyOrganizer::selectedRow() const
{
    const int id = holter::chosenStudyId(*listStudies);
    for (const holter::StudyListRow& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

void TFormStudyOrganizer::actionsUpdate()
{
    const bool selected = !listStudies->selectedItems().isEmpty();
    ActionDelete->setEnabled(selected);
    ActionArchiveSave->setEnabled(selected);
}

void TFormStudyOrganizer::ActionDeleteExecute()
{
    const holter::StudyListRow* row = selectedRow();
    if (!row)
        return;
    const int id = row->id;
    if (database->isStudyOpen(id)) {
        holter::userMessages().showMessage(this, text("El estudio seleccionado se encuentra abierto en edición.\n"
                                                      "Antes de eliminarlo debe cerrar la ventana correspondiente."));
        return;
    }
    // Enter, Esc and the close box keep the study.
    const QString question = QString::fromStdString(holter::i18n::translateFormat(
                                 holter::i18n::kDefaultDomain, "ATENCIÓN: se eliminará el ECG y todos los archivos\n"
                                                               "asociados al estudio %s. ¿Desea eliminar este estudio?"))
                                 .replace(QStringLiteral("%s"), row->label());
    if (!holter::userMessages().confirmDeletion(this, question))
        return;
    database->deleteStudy(id);
    fillStudyList();
}

void TFormStudyOrganizer::ActionArchiveSaveExecute()
{
    const holter::StudyListRow* row = selectedRow();
    if (!row)
        return;
    const int id = row->id;
    holter::FileQuestion question;
    question.title = text("Guardar en archivo...");
    question.fileName = holter::archiveFileName(text("Archivo Holter"), row->cell(2), row->cell(1));
    question.filter = archiveFilter();
    question.defaultSuffix = QStringLiteral("zip");
    const QString path = holter::userMessages().chooseSaveFile(this, question);
    if (path.isEmpty())
        return;
    QString outcome;
    {
        holter::WaitCursor wait;
        try {
            database->saveStudyArchive(id, path.toStdString());
            outcome = QString::fromStdString(holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                                                           "El estudio se guardó en el archivo %s"))
                          .replace(QStringLiteral("%s"), path);
        } catch (const std::exception& e) {
            outcome = text("Error al guardar estudio en archivo: ") + QString::fromStdString(holter::errorText(e));
        } catch (...) {
            outcome = text("Error no especificado al guardar estudio en archivo");
        }
    }
    holter::userMessages().showMessage(this, outcome);
}

void TFormStudyOrganizer::ActionArchiveLoadExecute()
{
    holter::FileQuestion question;
    question.title = text("Recuperar de archivo...");
    question.filter = archiveFilter();
    question.defaultSuffix = QStringLiteral("zip");
    const QString path = holter::userMessages().chooseOpenFile(this, question);
    if (path.isEmpty())
        return;
    QString outcome;
    {
        holter::WaitCursor wait;
        try {
            const int id = database->loadStudyArchive(path.toStdString());
            outcome = QString::fromStdString(holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                                                           "Estudio recuperado con el número %i"))
                          .replace(QStringLiteral("%i"), QString::number(id));
        } catch (const std::exception& e) {
            outcome = text("Error al cargar estudio de archivo: ") + QString::fromStdString(holter::errorText(e));
        } catch (...) {
            outcome = text("Error no especificado al cargar estudio de archivo");
        }
        // Refilled whether the load succeeded or not.
        holter::guarded(guard(), [this] { fillStudyList(); });
    }
    holter::userMessages().showMessage(this, outcome);
}
