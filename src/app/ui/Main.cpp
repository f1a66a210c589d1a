#include "app/ui/Main.h"

#include "app/ui/appContext.h"
#include "app/ui/studyActions.h"
#include "app/ui/studyWorkflow.h"
#include "app/ui/newStudyWorkflow.h"
#include "app/helpFile.h"
#include "app/interfaceLanguage.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

using holter::uiText;

QString unknownErrorText()
{
    return uiText("Error no especificado");
}

} // namespace

TMainForm::TMainForm(holter::AppContext& app_, bool startedUp) : app(app_)
{
    setObjectName(QStringLiteral("MainForm"));
    // An error of the creation handler is reported and the window comes up
    // without the steps after it.
    if (startedUp)
        holter::guarded(holter::HandlerGuard::showing(nullptr, unknownErrorText()), [this] { FormCreate(); });

    // The widgets are built in the chosen language.
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    ActionList1 = new TActionList(this, unknownErrorText());
    createActions();
    createMenus();
    createToolBar();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    createProgressPanel();

    ToolBar1->setVisible(settings_.showToolbar);
    ConfigAutoUpdateResults->setChecked(settings_.autoUpdateResults);

    setWindowTitle(QStringLiteral("Mirovanta Holter 3"));
    helpFile_ = QString::fromStdString(
        holter::helpFilePath(app.paths().localeDir, holter::i18n::tr(holter::kHelpFileName)).string());

    createStudyWorkflow();
    createNewStudyWorkflow();
    ActionList1->updateWhenIdle();
    ActionList1->updateAll();
    // The whole screen also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    settings_ = holter::MainFormSettings::read(app.settings());
    if (const holter::TInterfaceLocale* locale = app.interfaceLocale();
        locale && !locale->typeLabelProblem().empty())
        holter::userMessages().showError(nullptr, QString::fromStdString(locale->typeLabelProblem()));
}

void TMainForm::FormDestroy() noexcept
{
    // Written here only: a change is kept when the program ends normally.
    holter::guarded(holter::HandlerGuard::showing(nullptr, unknownErrorText()), [this] {
        holter::MainFormSettings now;
        now.showToolbar = ToolBar1 && !ToolBar1->isHidden();
        now.autoUpdateResults = ConfigAutoUpdateResults && ConfigAutoUpdateResults->isChecked();
        now.write(app.settings());
    });
}

QMdiSubWindow* TMainForm::activeStudyWindow() const
{
    // activeSubWindow() is null whenever the main window is not active, as
    // while a modal dialog is up.
    return MdiArea->currentSubWindow();
}

void TMainForm::closeStudyWindows()
{
    const auto windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    // A window that stays (its question cancelled) stops the rest.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->close())
            return;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    holter::guarded(holter::HandlerGuard::showing(this, unknownErrorText()), [this] { closeStudyWindows(); });
    // A window whose unsaved conclusion could not be saved, or whose
    // question was cancelled, stays, and so does the program.
    if (MdiArea->subWindowList().isEmpty())
        event->accept();
    else
        event->ignore();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeProgressPanel();
}

void TMainForm::FileExitExecute()
{
    close();
}

void TMainForm::ActionShowToolbarExecute()
{
    ToolBar1->setVisible(ToolBar1->isHidden());
}

void TMainForm::ActionShowToolbarUpdate(QAction* action)
{
    action->setEnabled(true);
    action->setChecked(!ToolBar1->isHidden());
}

void TMainForm::ConfigAutoUpdateResultsExecute()
{
    ConfigAutoUpdateResults->setChecked(!ConfigAutoUpdateResults->isChecked());
}

void TMainForm::createProgressPanel()
{
    panelAnalysisProgress = new QFrame(this);
    panelAnalysisProgress->setObjectName(QStringLiteral("panelAnalysisProgress"));
    panelAnalysisProgress->setFrameShape(QFrame::StyledPanel);
    panelAnalysisProgress->setFrameShadow(QFrame::Raised);
    panelAnalysisProgress->setAutoFillBackground(true);
    panelAnalysisProgress->setFixedSize(201, 47);

    Label1 = new QLabel(uiText("Analizando..."), panelAnalysisProgress);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->move(8, 8);
    Label1->adjustSize();

    analysisProgressBar = new QProgressBar(panelAnalysisProgress);
    analysisProgressBar->setObjectName(QStringLiteral("analysisProgressBar"));
    analysisProgressBar->setGeometry(8, 24, 185, 16);
    analysisProgressBar->setRange(0, 100);
    analysisProgressBar->setTextVisible(false);
    panelAnalysisProgress->hide();
    placeProgressPanel();
}

void TMainForm::placeProgressPanel()
{
    if (!panelAnalysisProgress)
        return;
    const QRect area = MdiArea ? MdiArea->geometry() : rect();
    panelAnalysisProgress->move(area.center() - panelAnalysisProgress->rect().center());
    panelAnalysisProgress->raise();
}
