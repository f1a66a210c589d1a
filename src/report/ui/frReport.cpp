#include "report/ui/frReport.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errorText.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/reportPrinting.h"
#include "platform/settings.h"
#include "platform/textcodec.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "platform/uiText.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "report/ui/holterReportGenerator.h"
#include "report/ui/reportFailures.h"
#include "report/ui/reportIcons.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace holter {

double zoomIn(double zoom)
{
    for (double step : kZoomSteps)
        if (step > zoom)
            return step;
    return zoom;
}

double zoomOut(double zoom)
{
    double out = zoom;
    for (double step : kZoomSteps)
        if (step < zoom)
            out = step;
    return out;
}

QString reportFileProposal(const std::string& surname, const std::string& name, const QString& title)
{
    QString proposal = QString::fromStdString(surname) + QLatin1Char(' ') + QString::fromStdString(name) +
                       QStringLiteral(" - ") + title;
    for (QChar& c : proposal)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('_');
    // A leading dot would hide the file or name the folder above.
    for (QChar& c : proposal) {
        if (c != QLatin1Char('.'))
            break;
        c = QLatin1Char('_');
    }
    return proposal;
}

} // namespace holter

namespace {

using holter::uiText;

// The folder of the last report saved, in the user's settings.
const std::string kReportFolderKey = "FrameReport/SaveFolder";

holter::HandlerGuard guardOver(QWidget* parent)
{
    return holter::HandlerGuard::showing(parent, uiText("Error no especificado"));
}

} // namespace

TFrameReport::TFrameReport(QWidget* owner, THolterDatabase& database, Services s)
    : QWidget(owner), database(database), services(std::move(s))
{
    if (!services.newGenerator)
        services.newGenerator = [this] { return newHolterReportGenerator(this->database); };
    if (!services.pdfFilter)
        services.pdfFilter = [](QIODevice& out, const holter::rpt::Report& report) {
            return std::make_unique<holter::rpt::TfrPDFExportFilter2>(out, report);
        };
    if (!services.print)
        services.print = [this](const holter::rpt::Report&, int) { frPreview->print(this); };

    ActionFirst = makeAction("ActionFirst", "Primera página", "Primera página", &TFrameReport::ActionFirstExecute);
    ActionLast = makeAction("ActionLast", "Última página", "Última página", &TFrameReport::ActionLastExecute);
    ActionPrev = makeAction("ActionPrev", "Página anterior", "Página anterior", &TFrameReport::ActionPrevExecute);
    ActionNext = makeAction("ActionNext", "Página siguiente", "Página siguiente", &TFrameReport::ActionNextExecute);
    ActionZoomIn = makeAction("ActionZoomIn", "Más zoom", "Más zoom", &TFrameReport::ActionZoomInExecute);
    ActionZoomOut = makeAction("ActionZoomOut", "Menos zoom", "Menos zoom", &TFrameReport::ActionZoomOutExecute);
    ActionOnePage =
        makeAction("ActionOnePage", "Página completa", "Página completa", &TFrameReport::ActionOnePageExecute);
    ActionPageWidth =
        makeAction("ActionPageWidth", "Ancho de página", "Ancho de página", &TFrameReport::ActionPageWidthExecute);
    ActionZoomOriginal = makeAction("ActionZoomOriginal", "Tamaño original", "Tamaño original",
                                    &TFrameReport::ActionZoomOriginalExecute);
    ActionTwoPages = makeAction("ActionTwoPages", "Dos páginas", "Dos páginas", &TFrameReport::ActionTwoPagesExecute);
    ActionPrint = makeAction("ActionPrint", "Imprimir", "Imprimir informe", &TFrameReport::ActionPrintExecute);
    ActionSave = makeAction("ActionSave", "Guardar", "Guardar informe", &TFrameReport::ActionSaveExecute);
    ActionEdit =
        makeAction("ActionEdit", "Modificar datos", "Modificar datos del informe", &TFrameReport::ActionEditExecute);
    ActionOptions = makeAction("ActionOptions", "Opciones avanzadas", "Opciones avanzadas de informe",
                               &TFrameReport::ActionOptionsExecute);

    ActionFirst->setShortcut(QKeySequence(Qt::Key_Home));
    ActionLast->setShortcut(QKeySequence(Qt::Key_End));
    ActionPrev->setShortcut(QKeySequence(Qt::Key_PageUp));
    ActionNext->setShortcut(QKeySequence(Qt::Key_PageDown));
    // The keypad's keys only: plus and minus typed elsewhere stay text.
    ActionZoomIn->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    ActionZoomOut->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addActions({ActionOnePage, ActionPageWidth, ActionZoomOriginal, ActionTwoPages});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActionZoomIn, ActionZoomOut});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActionFirst, ActionPrev, ActionNext, ActionLast});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActionEdit, ActionOptions});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActionPrint, ActionSave});
    ToolBar1->addSeparator();
    lbHeading = new QLabel(uiText("Encabezado: "), ToolBar1);
    ToolBar1->addWidget(lbHeading);
    cbHeadings = new QComboBox(ToolBar1);
    cbHeadings->setObjectName(QStringLiteral("cbHeadings"));
    cbHeadings->setFocusPolicy(Qt::ClickFocus);
    cbHeadings->setMinimumWidth(220);
    cbHeadings->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ToolBar1->addWidget(cbHeadings);
    // Only a pick by the user counts; filling the list selects silently.
    connect(cbHeadings, &QComboBox::activated, this,
            [this] { holter::guarded(guardOver(this), [this] { cbHeadingsChange(); }); });

    frPreview = new holter::rpt::ReportPreview(this);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addActions({ActionOnePage, ActionPageWidth, ActionZoomOriginal, ActionTwoPages});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ActionEdit, ActionOptions});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ActionPrint, ActionSave});
    frPreview->setContextMenu(PopupMenu1);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { ActionGenericUpdate(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(frPreview, 1);

    ActionGenericUpdate();
}

TFrameReport::~TFrameReport()
{
    // The preview must not outlive the pages it points at.
    frPreview->setPreparedReport(nullptr);
}

QAction* TFrameReport::makeAction(const char* name, const char* caption, const char* hint,
                                  void (TFrameReport::*handler)())
{
    auto* action = new QAction(reportActionIcon(QString::fromLatin1(name)), uiText(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(uiText(hint));
    action->setStatusTip(uiText(hint));
    // The keys act while the focus is in the report view, so that other
    // views of the study window keep theirs.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QWidget::addAction(action);
    connect(action, &QAction::triggered, this, [this, action, handler] {
        holter::guarded(guardOver(this), [this, action, handler] {
            // The rules run right before an action does.
            ActionGenericUpdate();
            if (action->isEnabled())
                (this->*handler)();
        });
    });
    return action;
}

void TFrameReport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ActionGenericUpdate();
}

void TFrameReport::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ActionGenericUpdate();
}

void TFrameReport::ActionGenericUpdate()
{
    const bool visible = isVisible();
    for (QAction* a : {ActionFirst, ActionLast, ActionPrev, ActionNext, ActionZoomIn, ActionZoomOut, ActionOnePage,
                       ActionPageWidth, ActionZoomOriginal, ActionTwoPages, ActionEdit, ActionOptions})
        a->setEnabled(visible);
    // Nothing to print or save before a report was prepared.
    ActionPrint->setEnabled(visible && generator);
    ActionSave->setEnabled(visible && generator);
}

void TFrameReport::updateHeadings()
{
    cbHeadings->clear();
    for (const HeadingData& h : database.headings)
        cbHeadings->addItem(QString::fromStdString(h.name));
    const std::string configured = holter::text::cutToCharacters(database.getConfig("institution/name"), 255);
    int selected = -1;
    for (std::size_t i = 0; i < database.headings.size() && selected < 0; ++i)
        if (holter::text::equalsNoCase(database.headings[i].name, configured))
            selected = int(i);
    cbHeadings->setCurrentIndex(selected);
}

void TFrameReport::cbHeadingsChange()
{
    const int index = cbHeadings->currentIndex();
    if (index < 0 || index >= int(database.headings.size()))
        return;
    const HeadingData heading = database.headings[std::size_t(index)];
    database.setConfig("institution/name", heading.name);
    database.setConfig("institution/department", heading.department);
    database.setConfig("institution/data[0]", heading.data0);
    database.setConfig("institution/data[1]", heading.data1);
    database.setConfig("institution/logo", heading.logo);
    generateReport();
}

void TFrameReport::generateReport()
{
    if (!study || !services.newGenerator)
        return;
    QStringList warnings;
    try {
        std::unique_ptr<IReportGenerator> next = services.newGenerator();
        next->setFilteredECG(filteredECG);
        {
            holter::WaitCursor hourGlass;
            next->prepareReport(study);
        }
        frPreview->setPreparedReport(&next->report());
        // The earlier generator goes only now that the new one is shown.
        generator = std::move(next);
        warnings = generator->warnings();
    } catch (const std::exception& e) {
        frPreview->setPreparedReport(generator ? &generator->report() : nullptr);
        holter::userMessages().showMessage(
            this, uiText("Error durante generación del informe: ") + QString::fromStdString(holter::errorText(e)));
    } catch (...) {
        frPreview->setPreparedReport(generator ? &generator->report() : nullptr);
        holter::userMessages().showMessage(this, uiText("Error no identificado durante generación del informe"));
    }
    ActionGenericUpdate();
    for (const QString& w : warnings)
        holter::userMessages().showMessage(this, w);
}

void TFrameReport::studyClosing()
{
    frPreview->setPreparedReport(nullptr);
    generator.reset();
    study = nullptr;
}

void TFrameReport::saveReportAsPdf()
{
    if (!generator || !study)
        return;
    const auto property = [this](const char* key) {
        const auto it = study->properties.find(key);
        return it != study->properties.end() ? it->second : std::string();
    };
    holter::FileQuestion question;
    question.fileName =
        holter::reportFileProposal(property("patient/surname"), property("patient/name"), uiText("Informe Holter"));
    question.filter = uiText("Archivos Adobe PDF (*.pdf)");
    question.defaultSuffix = QStringLiteral("pdf");
    // Not the folder Qt's file dialog visited last (the recordings').
    const std::string stored = services.settings ? services.settings->value(kReportFolderKey) : std::string();
    question.folder = !stored.empty() && QFileInfo(QString::fromStdString(stored)).isDir()
                          ? QString::fromStdString(stored)
                          : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = holter::userMessages().chooseSaveFile(this, question);
    if (path.isEmpty())
        return;
    // The pages already prepared are saved, so the file shows what the
    // preview shows, in the report's language.
    try {
        holter::WaitCursor hourGlass;
        generator->report().exportTo(services.pdfFilter, path);
    } catch (const holter::FileError& e) {
        holter::userMessages().showMessage(this, holter::saveFailureText(path, e.errorNumber));
        return;
    }
    if (services.settings)
        services.settings->setValue(kReportFolderKey, QFileInfo(path).absolutePath().toStdString());
}

void TFrameReport::printReport()
{
    if (!generator)
        return;
    try {
        services.print(generator->report(), frPreview->currentPage());
    } catch (const holter::rpt::PrintError& e) {
        using Stage = holter::rpt::PrintError::Stage;
        const holter::PrintStage stage = e.stage == Stage::Start     ? holter::PrintStage::Start
                                         : e.stage == Stage::NewPage ? holter::PrintStage::NewPage
                                                                     : holter::PrintStage::Finish;
        holter::userMessages().showMessage(this, holter::printFailureText(stage, e.printer, e.code));
    }
}

void TFrameReport::ActionFirstExecute() { frPreview->first(); }
void TFrameReport::ActionLastExecute() { frPreview->last(); }
void TFrameReport::ActionPrevExecute() { frPreview->prev(); }
void TFrameReport::ActionNextExecute() { frPreview->next(); }
void TFrameReport::ActionZoomInExecute() { frPreview->setZoom(holter::zoomIn(frPreview->zoom())); }
void TFrameReport::ActionZoomOutExecute() { frPreview->setZoom(holter::zoomOut(frPreview->zoom())); }
void TFrameReport::ActionOnePageExecute() { frPreview->onePage(); }
void TFrameReport::ActionPageWidthExecute() { frPreview->pageWidth(); }
void TFrameReport::ActionZoomOriginalExecute() { frPreview->setZoom(100); }
void TFrameReport::ActionTwoPagesExecute() { frPreview->twoPages(); }
void TFrameReport::ActionPrintExecute() { printReport(); }
void TFrameReport::ActionSaveExecute() { saveReportAsPdf(); }

int TFrameReport::channelCount() const
{
    return study->signal ? study->signal->channelCount : 3;
}

void TFrameReport::ActionEditExecute()
{
    if (!study || !study->reportData)
        return;
    TFormReportDataEditor editor(this, *study->reportData, channelCount());
    if (editor.exec() == mrOk)
        generateReport();
}

void TFrameReport::ActionOptionsExecute()
{
    if (!study || !study->reportData)
        return;
    TFormReportOptions options(this, &database, *study->reportData,
                               holter::recordingStartDateTime(study->recordingDateTime), channelCount());
    if (options.exec() == mrOk)
        generateReport();
}
