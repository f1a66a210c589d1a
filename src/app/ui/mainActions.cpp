// The actions of the main window with their captions, hints and shortcuts,
// and the main menu and tool bar that carry them.
#include "app/ui/Main.h"

#include "app/ui/mainIcons.h"
#include "platform/i18n.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

QString text(const char* msgid)
{
    return QString::fromStdString(holter::i18n::tr(msgid));
}

} // namespace

QAction* TMainForm::newAction(const char* name, const char* caption, const char* statusText,
                              const char* shortHint)
{
    auto* action = new QAction(text(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(text(statusText));
    // The short hint is the caption without its access-key mark.
    QString tip = shortHint ? text(shortHint) : action->text();
    action->setToolTip(shortHint ? tip : tip.remove(QLatin1Char('&')));
    action->setIcon(actionIcon(QString::fromLatin1(name)));
    ActionList1->add(action);
    return action;
}

void TMainForm::createActions()
{
    auto key = [](QAction* a, const QKeySequence& k) { a->setShortcut(k); };
    auto checkable = [](QAction* a) { a->setCheckable(true); };

    FileNew = newAction("FileNew", "&Nuevo estudio", "Crea un nuevo estudio a partir de una grabación");
    key(FileNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpen = newAction("FileOpen", "&Abrir estudio", "Abre un estudio existente para revisión/edición");
    key(FileOpen, QKeySequence(Qt::CTRL | Qt::Key_A));
    FileClose = newAction("FileClose", "&Cerrar estudio", "Cierra el estudio corriente");
    FileSaveReport = newAction("FileSaveReport", "&Guardar informe",
                               "Guarda el informe correspondiente al estudio en un archivo");
    key(FileSaveReport, QKeySequence(Qt::CTRL | Qt::Key_G));
    FilePrintReport = newAction("FilePrintReport", "&Imprimir informe", "Imprime el informe correspondiente al estudio");
    key(FilePrintReport, QKeySequence(Qt::CTRL | Qt::Key_I));
    FileOrganizer = newAction("FileOrganizer", "&Organizador de estudios",
                              "Permite archivar estudios, recuperar estudios archivados y eliminar estudios del sistema");
    key(FileOrganizer, QKeySequence(Qt::CTRL | Qt::Key_O));
    FileImport = newAction("FileImport", "Grabaciones de Mirovanta Holter 3", "Importar grabación de Mirovanta Holter 3",
                           "Importar grabación de Mirovanta Holter 3");
    FileImport->setText(text("Grabaciones de Mirovanta Holter 3 ..."));
    FileImportLegacy = newAction("FileImportLegacy", "Grabaciones de Mirovanta Holter 2.xx...",
                                 "Importar grabación de Mirovanta Holter 2.xx",
                                 "Importar grabación de Mirovanta Holter 2.xx");
    FileExit = newAction("FileExit", "Salir", "Salir de la aplicación");

    StudyData = newAction("StudyData", "Datos del estudio", "Revisar/modificar los datos del estudio");
    StudyData->setText(text("Datos del estudio..."));
    key(StudyData, QKeySequence(Qt::Key_F2));
    StudyUpdateResults = newAction("StudyUpdateResults", "Actualizar resultados",
        "Recalcular los resultados del estudio (requerido después de editar los latidos clasificados)");
    key(StudyUpdateResults, QKeySequence(Qt::Key_F5));
    StudyReprocess = newAction("StudyReprocess", "Reprocesar",
                               "Procesar todo el estudio nuevamente (se perderán los cambios realizados)");
    StudyRecalcST = newAction("StudyRecalcST", "Recalcular mediciones ST",
                              "Recallcular las mediciones de desnivel y pendiente ST manualmente");

    ShowECG = newAction("ShowECG", "ECG", "Ver el electrocardiograma (24/48 horas en una sola tira)");
    key(ShowECG, QKeySequence(Qt::Key_F3));
    ShowData = newAction("ShowData", "Datos del latido", "Ver información del latido seleccionado");
    key(ShowData, QKeySequence(Qt::Key_F4));
    ShowCompressedECG = newAction("ShowCompressedECG", "ECG comprimido",
                                  "Ver el ECG en formato comprimido (24/48 horas en varias tiras por página)");
    ShowClassification = newAction("ShowClassification", "Morfologías",
                                   "Ver los latidos agrupados según sus características");
    ShowArrhythmia = newAction("ShowArrhythmia", "Arritmias", "Ver los eventos de arritmia encontrados en el estudio");
    ShowAverage = newAction("ShowAverage", "Latido promediado", "Ver latido promediado");
    ShowGraphics = newAction("ShowGraphics", "Gráficos", "Ver las tendencias e histogramas de los resultados del estudio");
    ShowTables = newAction("ShowTables", "Tablas", "Ver las tablas de 24/48 horas con los resultados del estudio");
    ShowEvents = newAction("ShowEvents", "Eventos", "Ver los eventos ocurridos durante la grabación");
    ShowConclusion = newAction("ShowConclusion", "Conclusiones del estudio", "Editar las conclusiones del estudio");
    ShowPR = newAction("ShowPR", "Análisis PR", "Ver el análisis de intervalo PR");
    ShowHRV = newAction("ShowHRV", "Análisis HRV", "Ver el análisis de variabilidad de la frecuencia cardíaca");
    ShowQT = newAction("ShowQT", "Análisis QT", "Ver el análisis de intervalo QT");
    ShowReport = newAction("ShowReport", "Informe", "Ver presentación preliminar del informe");
    key(ShowReport, QKeySequence(Qt::Key_F9));
    for (QAction* a : {ShowECG, ShowData, ShowCompressedECG, ShowClassification, ShowArrhythmia, ShowAverage,
                       ShowGraphics, ShowTables, ShowEvents, ShowConclusion, ShowPR, ShowHRV, ShowQT, ShowReport})
        checkable(a);
    ActionNextView = newAction("ActionNextView", "Vista siguiente", "Vista siguiente", "Vista siguiente");
    key(ActionNextView, QKeySequence(Qt::Key_F7));
    ActionPreviousView = newAction("ActionPreviousView", "Vista anterior", "Vista anterior", "Vista anterior");
    key(ActionPreviousView, QKeySequence(Qt::Key_F8));
    ActionShowToolbar = newAction("ActionShowToolbar", "Barra de herramientas", "Ver/ocultar Barra de herramientas");
    checkable(ActionShowToolbar);

    ConfigAnalysis = newAction("ConfigAnalysis", "Parámetros de análisis", "Modificar los parámetros de análisis del ECG");
    ConfigAnalysis->setText(text("Parámetros de análisis..."));
    ConfigInstitutionData = newAction("ConfigInstitutionData", "Datos institucionales",
                                      "Modificar los datos institucionales que aparecen en el informe");
    ConfigInstitutionData->setText(text("Datos institucionales..."));
    ConfigRecordingSource = newAction("ConfigRecordingSource", "Origen de la grabación",
                                      "Modificar el tipo de conexión de la grabadora (puerto USB / paralelo)");
    ConfigRecordingSource->setText(text("Origen de la grabación..."));
    ConfigECGGain = newAction("ConfigECGGain", "Ganancia del ECG", "Modificar la ganancia por defecto de la señal de ECG");
    ConfigECGGain->setText(text("Ganancia del ECG..."));
    ConfigECGLeads = newAction("ConfigECGLeads", "Derivaciones del ECG",
                               "Modificar las derivaciones por defecto de la señal de ECG");
    ConfigECGLeads->setText(text("Derivaciones del ECG..."));
    ConfigFilter = newAction("ConfigFilter", "Filtros de ECG", "Modificar los filtros de visualización del ECG");
    ConfigFilter->setText(text("Filtros de ECG..."));
    ConfigColorCode = newAction("ConfigColorCode", "Colores de latidos",
                                "Modificar la asignación de colores a latidos según tipo");
    ConfigColorCode->setText(text("Colores de latidos..."));
    ConfigLanguage = newAction("ConfigLanguage", "Lenguaje", "Modificar el lenguaje de la aplicación o del informe");
    ConfigLanguage->setText(text("Lenguaje..."));
    ConfigAutoUpdateResults = newAction("ConfigAutoUpdateResults", "Actualizar resultados automáticamente",
                                        "Actualizar los resultados del estudio automáticamente al cambiar vistas o editar");
    checkable(ConfigAutoUpdateResults);
    ConfigAutoUpdateResults->setChecked(true);

    UtilClearRecorder = newAction("UtilClearRecorder", "Borrar grabadora", "Borrar los datos de la grabadora conectada");
    UtilClearRecorder->setText(text("Borrar grabadora..."));
    UtilDumpRecorderEvents = newAction("UtilDumpRecorderEvents", "Descargar eventos de grabadora",
        "Obtener los eventos marcados por el paciente de la grabadora conectada y agregarlos al estudio activo");
    UtilDumpRecorderEvents->setText(text("Descargar eventos de grabadora..."));

    HelpContents = newAction("HelpContents", "&Contenido", "Contenido de la ayuda");
    key(HelpContents, QKeySequence(Qt::Key_F1));
    HelpIndex = newAction("HelpIndex", "&Indice", "Indice de la ayuda");
    HelpAbout = newAction("HelpAbout", "&Acerca de...", "Información de la aplicación");
}

void TMainForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this, bar](const char* caption, std::initializer_list<QAction*> entries) {
        QMenu* m = bar->addMenu(text(caption));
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
    QMenu* import = file->addMenu(text("&Importar"));
    import->menuAction()->setToolTip(text("Importar"));
    import->menuAction()->setStatusTip(text("Importa estudios archivados o grabaciones de otros sistemas"));
    import->addAction(FileImport);
    import->addAction(FileImportLegacy);
    ActionList1->watch(import);
    file->addSeparator();
    file->addAction(FileExit);

    menu("&Estudio", {StudyData, StudyUpdateResults, StudyReprocess, StudyRecalcST});
    menu("&Ver", {ShowECG, ShowData, nullptr, ShowCompressedECG, ShowClassification, ShowArrhythmia, ShowAverage,
                  ShowGraphics, ShowTables, ShowEvents, ShowConclusion, ShowPR, ShowHRV, ShowQT, nullptr,
                  ActionNextView, ActionPreviousView, nullptr, ShowReport, nullptr, ActionShowToolbar});
    menu("&Configurar", {ConfigAnalysis, ConfigInstitutionData, ConfigRecordingSource, ConfigECGGain, ConfigECGLeads,
                         ConfigFilter, ConfigColorCode, ConfigLanguage, nullptr, ConfigAutoUpdateResults});
    menu("&Utilidades", {UtilClearRecorder, UtilDumpRecorderEvents});
    menu("A&yuda", {HelpContents, HelpIndex, HelpAbout});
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

    for (QAction* a : {ShowECG, ShowData, static_cast<QAction*>(nullptr), ShowCompressedECG, ShowClassification,
                       ShowArrhythmia, ShowAverage, ShowGraphics, ShowTables, ShowEvents, ShowConclusion, ShowPR,
                       ShowHRV, ShowQT, static_cast<QAction*>(nullptr), ShowReport, static_cast<QAction*>(nullptr),
                       StudyData, StudyUpdateResults}) {
        if (!a) {
            ToolBar1->addSeparator();
            continue;
        }
        QToolButton* button = nullptr;
        if (a == ShowAverage) {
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
