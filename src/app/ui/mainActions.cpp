// The main window's commands, one entry each: the action with its caption,
// hints, shortcut and icon, its handler and its enabling rule; and the main
// menu and tool bar that carry them.
#include "app/ui/Main.h"

#include "app/ui/appContext.h"
#include "app/ui/fAbout.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/fStudyOrganizer.h"
#include "app/ui/mainCommand.h"
#include "app/ui/mainIcons.h"
#include "app/ui/settingsActions.h"
#include "app/ui/studyActions.h"
#include "app/ui/studyWorkflow.h"
#include "views/viewLayout.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "processing/ui/processingDialogs.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"
#include "recorders/ui/fSourceConfig.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using holter::uiText;

// How the menu and the tool bar group the view toggles.
enum class ViewGroup { Panels, MainViews, Report };

// The toggles of one group, in the view table's order.
std::vector<QAction*> viewActions(const TMainForm& w, ViewGroup group)
{
    std::vector<QAction*> out;
    for (const holter::ViewEntry& v : holter::viewTable()) {
        const ViewGroup g = !holter::isMainView(v.view)  ? ViewGroup::Panels
                            : v.view == holter::View::Report ? ViewGroup::Report
                                                             : ViewGroup::MainViews;
        if (g == group)
            out.push_back(w.viewAction(v.view));
    }
    return out;
}

// Separators are nulls.
std::vector<QAction*> joined(std::initializer_list<std::vector<QAction*>> parts)
{
    std::vector<QAction*> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An action that makes a dialog for one showing and ignores its answer.
template <class Dialog, class... Args>
std::function<void()> showing(Args... args)
{
    return [args...] {
        Dialog dialog(args...);
        dialog.exec();
    };
}

} // namespace

void TMainForm::createActions()
{
    for (const holter::MainCommand& c : commandTable()) {
        auto* action = new QAction(uiText(c.caption), this);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setStatusTip(uiText(c.statusText));
        // The short hint is the caption without its access-key mark.
        action->setToolTip(c.toolTip ? uiText(c.toolTip) : action->text().remove(QLatin1Char('&')));
        // A view's toggle has its picture (start-up checks that it does).
        action->setIcon(c.view ? viewIcon(*c.view) : actionIcon(QString::fromLatin1(c.name)));
        ActionList1->add(action);
        if (c.menuText)
            action->setText(uiText(c.menuText));
        if (!c.otherShortcut.isEmpty())
            action->setShortcuts({c.shortcut, c.otherShortcut});
        else if (!c.shortcut.isEmpty())
            action->setShortcut(c.shortcut);
        action->setCheckable(c.checkable);
        actionOf(c) = action;
    }
}

QAction*& TMainForm::actionOf(const holter::MainCommand& c)
{
    return c.view ? viewActions_[static_cast<int>(*c.view)] : this->*c.action;
}

void TMainForm::bindCommands()
{
    // The workflows exist when the database does.
    const bool withDatabase = workflow_ != nullptr;
    for (const holter::MainCommand& c : commandTable()) {
        QAction* action = actionOf(c);
        if (!c.execute)
            ActionList1->disable(action);
        else if (withDatabase || !c.needsDatabase)
            ActionList1->bind(action, c.execute, c.update);
    }
}

ModalResult TMainForm::chooseStudy(int& studyId)
{
    TRawFileHolterDatabase* db = app.database();
    TFormOpenStudy dialog(db, lastOpenedStudy_, [this, db] { TFormStudyOrganizer(db, this).exec(); }, this);
    const ModalResult result = dialog.showModal();
    studyId = lastOpenedStudy_ = dialog.studyId;
    return result;
}

template <class Dialog>
void TMainForm::importRecordings()
{
    // The acquisition and the processing of what is imported.
    TFormAcquire acquire(this);
    TProcessingDialogs processing(&app.settings(), this);
    Dialog dialog(app.database(), &app.settings(), &acquire, &processing, this);
    dialog.exec();
}

std::vector<holter::MainCommand> TMainForm::commandTable()
{
    using holter::i18n::textId;
    using Rule = std::function<void(QAction*)>;
    using K = QKeySequence;
    // Enabled exactly while a study window is active.
    const Rule withStudyWindow = [this](QAction* a) { studyActions_->withStudyWindowUpdate(a); };
    auto activeWindow = [this] { return holter::TStudyWorkflow::studyWindowOf(activeStudyWindow()); };
    // Enabled while there is another window to go to.
    const Rule withOtherWindow = [this](QAction* a) { a->setEnabled(MdiArea->subWindowList().size() > 1); };
    TRawFileHolterDatabase* db = app.database();
    // A view's toggle, all of it from its row of the view table.
    auto viewToggle = [this](const holter::ViewEntry& v) {
        return holter::MainCommand{
            .action = nullptr, .name = v.action, .caption = v.caption, .statusText = v.statusText,
            .shortcut = v.shortcut ? K(v.shortcut) : K(), .checkable = true, .needsDatabase = true,
            .execute = [this, &v] { studyActions_->viewExecute(v, viewAction(v.view)); },
            .update = [this, &v](QAction* a) { studyActions_->viewUpdate(v, a); }, .view = v.view,
        };
    };

    std::vector<holter::MainCommand> commands = {
        // Archivo
        {.action = &TMainForm::FileNew, .name = "FileNew", .caption = textId("&Nuevo estudio"),
         .statusText = textId("Crea un nuevo estudio a partir de una grabación"), .shortcut = K(Qt::CTRL | Qt::Key_N),
         .needsDatabase = true, .execute = [this] { FileNewExecute(); }},
        {.action = &TMainForm::FileOpen, .name = "FileOpen", .caption = textId("&Abrir estudio"),
         .statusText = textId("Abre un estudio existente para revisión/edición"), .shortcut = K(Qt::CTRL | Qt::Key_A),
         .needsDatabase = true, .execute = [this] { FileOpenExecute(); }},
        {.action = &TMainForm::FileClose, .name = "FileClose", .caption = textId("&Cerrar estudio"),
         .statusText = textId("Cierra el estudio corriente"), .needsDatabase = true,
         .execute = [this] { studyActions_->FileCloseExecute(); }, .update = withStudyWindow},
        {.action = &TMainForm::FileSaveReport, .name = "FileSaveReport", .caption = textId("&Guardar informe"),
         .statusText = textId("Guarda el informe correspondiente al estudio en un archivo"),
         .shortcut = K(Qt::CTRL | Qt::Key_G), .needsDatabase = true,
         .execute = [this] { studyActions_->FileSaveReportExecute(); }, .update = withStudyWindow},
        {.action = &TMainForm::FilePrintReport, .name = "FilePrintReport", .caption = textId("&Imprimir informe"),
         .statusText = textId("Imprime el informe correspondiente al estudio"), .shortcut = K(Qt::CTRL | Qt::Key_I),
         .needsDatabase = true, .execute = [this] { studyActions_->FilePrintReportExecute(); },
         .update = withStudyWindow},
        {.action = &TMainForm::FileOrganizer, .name = "FileOrganizer", .caption = textId("&Organizador de estudios"),
         .statusText =
             textId("Permite archivar estudios, recuperar estudios archivados y eliminar estudios del sistema"),
         .shortcut = K(Qt::CTRL | Qt::Key_O), .needsDatabase = true,
         .execute = showing<TFormStudyOrganizer>(db, this)},
        {.action = &TMainForm::FileImport, .name = "FileImport", .caption = textId("Grabaciones de Mirovanta Holter 3"),
         .statusText = textId("Importar grabación de Mirovanta Holter 3"),
         .toolTip = textId("Importar grabación de Mirovanta Holter 3"),
         .menuText = textId("Grabaciones de Mirovanta Holter &3..."),
         .needsDatabase = true,
         .execute = [this] { importRecordings<TFormImport>(); }},
        {.action = &TMainForm::FileImportLegacy, .name = "FileImportLegacy",
         .caption = textId("Grabaciones de Mirovanta Holter &2.xx..."),
         .statusText = textId("Importar grabación de Mirovanta Holter 2.xx"),
         .toolTip = textId("Importar grabación de Mirovanta Holter 2.xx"),
         .needsDatabase = true,
         .execute = [this] { importRecordings<TFormImportLegacy>(); }},
        {.action = &TMainForm::FileExit, .name = "FileExit", .caption = textId("&Salir"),
         .statusText = textId("Salir de la aplicación"), .execute = [this] { FileExitExecute(); }},

        // Estudio
        {.action = &TMainForm::StudyData, .name = "StudyData", .caption = textId("Datos del estudio"),
         .statusText = textId("Revisar/modificar los datos del estudio"), .menuText = textId("&Datos del estudio..."),
         .shortcut = K(Qt::Key_F2), .needsDatabase = true, .execute = [this] { FileStudyDataExecute(); },
         .update = [this](QAction* a) { a->setEnabled(activeStudy() != nullptr); }},
        {.action = &TMainForm::StudyUpdateResults, .name = "StudyUpdateResults",
         .caption = textId("&Actualizar resultados"),
         .statusText = textId(
             "Recalcular los resultados del estudio (requerido después de editar los latidos clasificados)"),
         .shortcut = K(Qt::Key_F5), .needsDatabase = true,
         .execute = [this] { studyActions_->StudyUpdateResultsExecute(); },
         .update = [this](QAction* a) { studyActions_->StudyUpdateResultsUpdate(a); }},
        {.action = &TMainForm::StudyReprocess, .name = "StudyReprocess", .caption = textId("&Reprocesar"),
         .statusText = textId("Procesar todo el estudio nuevamente (se perderán los cambios realizados)"),
         .needsDatabase = true, .execute = [this] { StudyReprocessExecute(); }, .update = withStudyWindow},
        {.action = &TMainForm::StudyRecalcST, .name = "StudyRecalcST", .caption = textId("Recalcular mediciones &ST"),
         .statusText = textId("Recalcular las mediciones de desnivel y pendiente ST manualmente"),
         .needsDatabase = true, .execute = [this] { StudyRecalcSTExecute(); }, .update = withStudyWindow},

    };
    // Ver: a toggle per view, in the view table's order.
    for (const holter::ViewEntry& v : holter::viewTable())
        commands.push_back(viewToggle(v));
    commands.insert(commands.end(), {
        {.action = &TMainForm::ActionNextView, .name = "ActionNextView", .caption = textId("Vista &siguiente"),
         .statusText = textId("Vista siguiente"), .toolTip = textId("Vista siguiente"), .shortcut = K(Qt::Key_F7),
         .needsDatabase = true, .execute = [this] { studyActions_->ActionNextViewExecute(); },
         .update = withStudyWindow},
        {.action = &TMainForm::ActionPreviousView, .name = "ActionPreviousView", .caption = textId("Vista a&nterior"),
         .statusText = textId("Vista anterior"), .toolTip = textId("Vista anterior"), .shortcut = K(Qt::Key_F8),
         .needsDatabase = true, .execute = [this] { studyActions_->ActionPreviousViewExecute(); },
         .update = withStudyWindow},
        // The study windows in turn, by the keys of an MDI area, also while
        // they are maximised.
        {.action = &TMainForm::WindowNext, .name = "WindowNext", .caption = textId("Estudio siguiente"),
         .statusText = textId("Pasar a la ventana del estudio siguiente"), .shortcut = K(Qt::CTRL | Qt::Key_F6),
         .otherShortcut = K(Qt::CTRL | Qt::Key_Tab), .needsDatabase = true,
         .execute = [this] { MdiArea->activateNextSubWindow(); }, .update = withOtherWindow},
        {.action = &TMainForm::WindowPrevious, .name = "WindowPrevious", .caption = textId("Estudio anterior"),
         .statusText = textId("Pasar a la ventana del estudio anterior"),
         .shortcut = K(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), .otherShortcut = K(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
         .needsDatabase = true, .execute = [this] { MdiArea->activatePreviousSubWindow(); },
         .update = withOtherWindow},
        {.action = &TMainForm::ActionShowToolbar, .name = "ActionShowToolbar",
         .caption = textId("&Barra de herramientas"),
         .statusText = textId("Ver/ocultar Barra de herramientas"), .checkable = true,
         .execute = [this] { ActionShowToolbarExecute(); },
         .update = [this](QAction* a) { ActionShowToolbarUpdate(a); }},

        // Configurar
        {.action = &TMainForm::ConfigAnalysis, .name = "ConfigAnalysis", .caption = textId("Parámetros de análisis"),
         .statusText = textId("Modificar los parámetros de análisis del ECG"),
         .menuText = textId("&Parámetros de análisis..."),
         .needsDatabase = true,
         .execute = showing<TFormAnalysisConfig>(db, this)},
        {.action = &TMainForm::ConfigInstitutionData, .name = "ConfigInstitutionData",
         .caption = textId("Datos institucionales"),
         .statusText = textId("Modificar los datos institucionales que aparecen en el informe"),
         .menuText = textId("&Datos institucionales..."),
         .needsDatabase = true,
         .execute = showing<TFormInstitutionDataConfig>(db, this)},
        {.action = &TMainForm::ConfigRecordingSource, .name = "ConfigRecordingSource",
         .caption = textId("Origen de la grabación"),
         .statusText = textId("Modificar el tipo de conexión de la grabadora (puerto USB / paralelo)"),
         .menuText = textId("&Origen de la grabación..."),
         .needsDatabase = true,
         .execute = showing<TFormSourceConfig>(db, this)},
        {.action = &TMainForm::ConfigECGGain, .name = "ConfigECGGain", .caption = textId("Ganancia del ECG"),
         .statusText = textId("Modificar la ganancia por defecto de la señal de ECG"),
         .menuText = textId("&Ganancia del ECG..."),
         .needsDatabase = true,
         .execute = [this] {
             holter::configECGGainExecute(app.database(), activeStudy(), this);
         }},
        {.action = &TMainForm::ConfigECGLeads, .name = "ConfigECGLeads", .caption = textId("Derivaciones del ECG"),
         .statusText = textId("Modificar las derivaciones por defecto de la señal de ECG"),
         .menuText = textId("D&erivaciones del ECG..."),
         .needsDatabase = true,
         .execute = [this] {
             holter::configECGLeadsExecute(app.database(), activeStudy(), this);
         }},
        {.action = &TMainForm::ConfigFilter, .name = "ConfigFilter", .caption = textId("Filtros de ECG"),
         .statusText = textId("Modificar los filtros de visualización del ECG"),
         .menuText = textId("&Filtros de ECG..."),
         .needsDatabase = true,
         .execute = showing<TFormFilterConfig>(db, this)},
        {.action = &TMainForm::ConfigColorCode, .name = "ConfigColorCode", .caption = textId("Colores de latidos"),
         .statusText = textId("Modificar la asignación de colores a latidos según tipo"),
         .menuText = textId("&Colores de latidos..."),
         .needsDatabase = true,
         .execute = showing<TFormColorCodeConfig>(db, this)},
        {.action = &TMainForm::ConfigLanguage, .name = "ConfigLanguage", .caption = textId("Lenguaje"),
         .statusText = textId("Modificar el lenguaje de la aplicación o del informe"),
         .menuText = textId("&Lenguaje..."),
         .needsDatabase = true,
         .execute = showing<TFormLanguageConfig>(db, app.paths().localeDir, this)},
        {.action = &TMainForm::ConfigAutoUpdateResults, .name = "ConfigAutoUpdateResults",
         .caption = textId("&Actualizar resultados automáticamente"),
         .statusText = textId("Actualizar los resultados del estudio automáticamente al cambiar vistas o editar"),
         .checkable = true, .execute = [this] { ConfigAutoUpdateResultsExecute(); }},

        // Utilidades
        {.action = &TMainForm::UtilClearRecorder, .name = "UtilClearRecorder", .caption = textId("Borrar grabadora"),
         .statusText = textId("Borrar los datos de la grabadora conectada"), .menuText = textId("&Borrar grabadora..."),
         .needsDatabase = true,
         .execute = showing<TFormClearRecorder>(db, this)},
        {.action = &TMainForm::UtilDumpRecorderEvents, .name = "UtilDumpRecorderEvents",
         .caption = textId("Descargar eventos de grabadora"),
         .statusText = textId("Obtener los eventos marcados por el paciente de la grabadora conectada y agregarlos al "
                              "estudio activo"),
         .menuText = textId("&Descargar eventos de grabadora..."),
         .needsDatabase = true,
         .execute = [this, activeWindow] {
             holter::utilDumpRecorderEventsExecute(app.database(), activeWindow(), this);
         },
         .update = [activeWindow](QAction* a) { a->setEnabled(activeWindow() != nullptr); }},

        // Ayuda
        {.action = &TMainForm::HelpContents, .name = "HelpContents", .caption = textId("&Contenido"),
         .statusText = textId("Contenido de la ayuda"), .shortcut = K(Qt::Key_F1),
         .execute = [this] { holter::helpContentsExecute(*this); }},
        {.action = &TMainForm::HelpIndex, .name = "HelpIndex", .caption = textId("Í&ndice"),
         .statusText = textId("Índice de la ayuda")},
        {.action = &TMainForm::HelpAbout, .name = "HelpAbout", .caption = textId("&Acerca de..."),
         .statusText = textId("Información de la aplicación"),
         .execute = showing<TAboutBox>(this)},
    });
    return commands;
}

void TMainForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this, bar](const char* caption, const std::vector<QAction*>& entries) {
        QMenu* m = bar->addMenu(uiText(caption));
        for (QAction* a : entries) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
        ActionList1->watch(m);
        return m;
    };

    QMenu* file = menu("&Archivo", {FileNew, FileOpen, FileClose, nullptr, FileSaveReport, FilePrintReport, nullptr,
                                    FileOrganizer});
    QMenu* import = file->addMenu(uiText("I&mportar"));
    import->menuAction()->setToolTip(uiText("Importar"));
    import->menuAction()->setStatusTip(uiText("Importa estudios archivados o grabaciones de otros sistemas"));
    import->addAction(FileImport);
    import->addAction(FileImportLegacy);
    ActionList1->watch(import);
    file->addSeparator();
    file->addAction(FileExit);

    menu("&Estudio", {StudyData, StudyUpdateResults, StudyReprocess, StudyRecalcST});
    menu("&Ver", joined({viewActions(*this, ViewGroup::Panels), {nullptr}, viewActions(*this, ViewGroup::MainViews),
                         {nullptr, ActionNextView, ActionPreviousView, nullptr}, viewActions(*this, ViewGroup::Report),
                         {nullptr, ActionShowToolbar}}));
    menu("&Configurar", {ConfigAnalysis, ConfigInstitutionData, ConfigRecordingSource, ConfigECGGain, ConfigECGLeads,
                         ConfigFilter, ConfigColorCode, ConfigLanguage, nullptr, ConfigAutoUpdateResults});
    menu("&Utilidades", {UtilClearRecorder, UtilDumpRecorderEvents});
    menu("A&yuda", {HelpContents, HelpIndex, HelpAbout});
    // In no menu: their keys work anywhere in the window.
    addActions({WindowNext, WindowPrevious});
}

void TMainForm::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Shown and hidden by its action only.
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    for (QAction* a : joined({viewActions(*this, ViewGroup::Panels), {nullptr}, viewActions(*this, ViewGroup::MainViews),
                              {nullptr}, viewActions(*this, ViewGroup::Report), {nullptr, StudyData, StudyUpdateResults}})) {
        if (!a) {
            ToolBar1->addSeparator();
            continue;
        }
        QToolButton* button = nullptr;
        if (a == viewAction(holter::View::Average)) {
            // A plain push button: it runs the action but never stays down.
            button = new QToolButton(ToolBar1);
            button->setIcon(a->icon());
            button->setToolTip(a->toolTip());
            button->setStatusTip(a->statusTip());
            button->setAutoRaise(true);
            button->setEnabled(a->isEnabled());
            connect(button, &QToolButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
            ToolBar1->addWidget(button);
        } else {
            ToolBar1->addAction(a);
            button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a));
        }
        if (button) {
            button->setObjectName(QStringLiteral("button") + a->objectName());
            button->setFixedSize(44, 38);
        }
    }
}
