#include "report/ui/frReport.h"

#include "report/ui/frameFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QFile>
#include <QStandardPaths>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QDateEdit>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using holter::rpt::ReportPreview;

TEST(ReportZoom, StepsUpAndDown)
{
    const struct {
        double from, in, out;
    } cases[] = {
        {100, 150, 75}, {150, 200, 100}, {200, 200, 150}, {250, 250, 200}, {60, 75, 50},
        {137, 150, 100}, {10, 25, 10}, {5, 10, 5}, {25, 50, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holter::zoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(holter::zoomOut(c.from), c.out) << c.from;
    }
}

TEST(ReportFileName, ProposalIsOneNameInTheChosenFolder)
{
    const struct {
        const char* surname;
        const char* name;
        const char* proposal;
    } cases[] = {
        {"Pérez", "Ana", "Pérez Ana - Informe Holter"},
        {"", "", "  - Informe Holter"},
        {"../../etc/x", "Ana", "___.._etc_x Ana - Informe Holter"},
        {"..", "", "__  - Informe Holter"},
        {"Gómez\\Ruiz", "Lu\tis\n", "Gómez_Ruiz Lu_is_ - Informe Holter"},
        {"O.Neil", "J.", "O.Neil J. - Informe Holter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holter::reportFileProposal(c.surname, c.name, "Informe Holter").toStdString(), c.proposal)
            << c.surname;
}

namespace {

struct FrameTest : ::testing::Test, FrameHost {
    void showHost()
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        QTest::qWait(20);
    }
    QString shown() const { return preparedText(frame->currentGenerator()->report()); }
};

} // namespace

TEST_F(FrameTest, ToolBarActionsAndMenu)
{
    const struct {
        QAction* action;
        const char* caption;
        const char* hint;
        QKeySequence key;
    } actions[] = {
        {frame->ActionOnePage, "Página completa", "Página completa", {}},
        {frame->ActionPageWidth, "Ancho de página", "Ancho de página", {}},
        {frame->ActionZoomOriginal, "Tamaño original", "Tamaño original", {}},
        {frame->ActionTwoPages, "Dos páginas", "Dos páginas", {}},
        {frame->ActionZoomIn, "Más zoom", "Más zoom", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
        {frame->ActionZoomOut, "Menos zoom", "Menos zoom", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
        {frame->ActionFirst, "Primera página", "Primera página", QKeySequence(Qt::Key_Home)},
        {frame->ActionPrev, "Página anterior", "Página anterior", QKeySequence(Qt::Key_PageUp)},
        {frame->ActionNext, "Página siguiente", "Página siguiente", QKeySequence(Qt::Key_PageDown)},
        {frame->ActionLast, "Última página", "Última página", QKeySequence(Qt::Key_End)},
        {frame->ActionEdit, "Modificar datos", "Modificar datos del informe", {}},
        {frame->ActionOptions, "Opciones avanzadas", "Opciones avanzadas de informe", {}},
        {frame->ActionPrint, "Imprimir", "Imprimir informe", {}},
        {frame->ActionSave, "Guardar", "Guardar informe", {}},
    };
    QList<QAction*> buttons;
    for (QAction* a : frame->ToolBar1->actions())
        if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a) && a->text().size())
            buttons.append(a);
    ASSERT_EQ(buttons.size(), 14);
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        const auto& a = actions[i];
        SCOPED_TRACE(a.caption);
        EXPECT_EQ(buttons[int(i)], a.action);
        EXPECT_EQ(a.action->text().toStdString(), a.caption);
        EXPECT_EQ(a.action->toolTip().toStdString(), a.hint);
        EXPECT_EQ(a.action->shortcut(), a.key);
        EXPECT_FALSE(a.action->icon().isNull());
    }
    QStringList menu;
    for (QAction* a : frame->PopupMenu1->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(menu.join(' '), "ActionOnePage ActionPageWidth ActionZoomOriginal ActionTwoPages - ActionEdit "
                              "ActionOptions - ActionPrint ActionSave");
    EXPECT_EQ(frame->frPreview->contextMenu(), frame->PopupMenu1);
    EXPECT_EQ(frame->lbHeading->text(), "Encabezado: ");
    EXPECT_FALSE(frame->cbHeadings->isEditable());
    EXPECT_FALSE(frame->cbHeadings->focusPolicy() & Qt::TabFocus);

    // Enabled while visible; print and save once a report was generated.
    EXPECT_FALSE(frame->ActionFirst->isEnabled());
    showHost();
    EXPECT_TRUE(frame->ActionFirst->isEnabled());
    EXPECT_TRUE(frame->ActionEdit->isEnabled());
    EXPECT_FALSE(frame->ActionPrint->isEnabled());
    EXPECT_FALSE(frame->ActionSave->isEnabled());
    frame->generateReport();
    EXPECT_TRUE(frame->ActionPrint->isEnabled());
    EXPECT_TRUE(frame->ActionSave->isEnabled());
    frame->hide();
    EXPECT_FALSE(frame->ActionZoomIn->isEnabled());
    EXPECT_FALSE(frame->ActionSave->isEnabled());
}

TEST_F(FrameTest, PagesAndZoomFromTheKeys)
{
    showHost();
    frame->generateReport();
    ReportPreview& preview = *frame->frPreview;
    ASSERT_EQ(preview.pageCount(), 3);
    frame->frPreview->setFocus();

    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 1);
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 1);
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(preview.currentPage(), 0);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 0);

    frame->ActionZoomOriginal->trigger();
    EXPECT_EQ(preview.zoom(), 100);
    for (double expected : {150, 200, 200}) {
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(preview.zoom(), expected);
    }
    // The plus of the main keyboard is no zoom key.
    QTest::keyClick(&preview, Qt::Key_Plus);
    EXPECT_EQ(preview.zoom(), 200);
    for (double expected : {150, 100, 75, 50, 25, 10, 10}) {
        QTest::keyClick(&preview, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(preview.zoom(), expected);
    }
    // From a fitted zoom the steps go to the neighbours.
    frame->ActionOnePage->trigger();
    const double fitted = preview.zoom();
    frame->ActionZoomIn->trigger();
    EXPECT_EQ(preview.zoom(), holter::zoomIn(fitted));
    frame->ActionPageWidth->trigger();
    frame->ActionTwoPages->trigger();
    frame->ActionZoomOut->trigger();
    EXPECT_LT(preview.zoom(), 200);
}

TEST_F(FrameTest, AFailedGenerationKeepsTheReportShown)
{
    showHost();
    // Failing before any success: nothing to print or save.
    plan.nextFailure = GeneratorPlan::ModelFault;
    frame->generateReport();
    EXPECT_EQ(frame->currentGenerator(), nullptr);
    EXPECT_EQ(frame->frPreview->pageCount(), 0);
    EXPECT_FALSE(frame->ActionSave->isEnabled());
    EXPECT_EQ(plan.alive, 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Error durante generación del informe: THolterStudy::getAnalysis : sin resultados");

    frame->generateReport();
    const IReportGenerator* first = frame->currentGenerator();
    ASSERT_NE(first, nullptr);
    frame->ActionNext->trigger();

    plan.nextFailure = GeneratorPlan::UnknownFault;
    frame->generateReport();
    EXPECT_EQ(messages.texts.back(), "Error no identificado durante generación del informe");
    // The earlier report stays shown and is what save and print take.
    EXPECT_EQ(frame->currentGenerator(), first);
    EXPECT_EQ(frame->frPreview->pageCount(), 3);
    EXPECT_TRUE(frame->ActionSave->isEnabled());
    EXPECT_TRUE(shown().contains("generación 2"));
    frame->printReport();
    EXPECT_EQ(printed.report, &first->report());
    // The failed generators are gone.
    EXPECT_EQ(plan.alive, 1);

    frame->generateReport();
    EXPECT_NE(frame->currentGenerator(), first);
    EXPECT_TRUE(shown().contains("generación 4"));
    // The replaced generator was released.
    EXPECT_EQ(plan.alive, 1);
    EXPECT_EQ(plan.made, 4);
}

// Prepared pages read the study's recording when drawn: they go before the
// study does, and nothing is left to show, print or save.
TEST_F(FrameTest, TheReportGoesWhenTheStudyCloses)
{
    showHost();
    frame->generateReport();
    ASSERT_NE(frame->currentGenerator(), nullptr);
    frame->studyClosing();
    EXPECT_EQ(frame->currentGenerator(), nullptr);
    EXPECT_EQ(frame->frPreview->pageCount(), 0);
    EXPECT_EQ(plan.alive, 0);
    frame->saveReportAsPdf();
    frame->printReport();
    EXPECT_EQ(printed.report, nullptr);
}

TEST_F(FrameTest, WarningsFollowTheReportOnce)
{
    showHost();
    plan.warnings = {"No se pudo abrir el logo"};
    frame->generateReport();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "No se pudo abrir el logo");
    EXPECT_NE(frame->currentGenerator(), nullptr);
}

TEST_F(FrameTest, TheFilteredFlagReachesTheGenerator)
{
    showHost();
    frame->setFilteredECG(true);
    frame->generateReport();
    EXPECT_TRUE(shown().contains("Filtrado: sí"));
    frame->setFilteredECG(false);
    frame->generateReport();
    EXPECT_TRUE(shown().contains("Filtrado: no"));
}

TEST_F(FrameTest, Letterheads)
{
    db.headings = {
        {"Clínica Norte", "Cardiología", "", "Calle 1", "Tel. 1", "false"},
        {"Hospital Sur", "Holter", "/nonexistent/logo.bmp", "Av. 2", "", "false"},
        {"ÁREA CENTRAL", "Guardia", "logo.png", "", "Tel. 3", "false"},
    };
    db.setConfig("institution/name", "área central");
    showHost();
    frame->updateHeadings();
    ASSERT_EQ(frame->cbHeadings->count(), 3);
    EXPECT_EQ(frame->cbHeadings->itemText(0), "Clínica Norte");
    EXPECT_EQ(frame->cbHeadings->itemText(2), "ÁREA CENTRAL");
    // Selected without regard to case, and selecting generates nothing.
    EXPECT_EQ(frame->cbHeadings->currentIndex(), 2);
    EXPECT_EQ(plan.made, 0);

    db.setConfig("institution/name", "Otra institución");
    frame->updateHeadings();
    EXPECT_EQ(frame->cbHeadings->currentIndex(), -1);
    // Nothing selected: a change does nothing.
    frame->cbHeadingsChange();
    EXPECT_EQ(db.getConfig("institution/name"), "Otra institución");
    EXPECT_EQ(plan.made, 0);

    // The user picks the second: its five fields are written, then the
    // report shows it.
    frame->cbHeadings->setCurrentIndex(1);
    emit frame->cbHeadings->activated(1);
    EXPECT_EQ(db.getConfig("institution/name"), "Hospital Sur");
    EXPECT_EQ(db.getConfig("institution/department"), "Holter");
    EXPECT_EQ(db.getConfig("institution/data[0]"), "Av. 2");
    EXPECT_EQ(db.getConfig("institution/data[1]"), "");
    EXPECT_EQ(db.getConfig("institution/logo"), "/nonexistent/logo.bmp");
    EXPECT_EQ(plan.made, 1);
    EXPECT_TRUE(shown().contains("Encabezado: Hospital Sur"));
}

TEST_F(FrameTest, EditedValuesAndOptionsRegenerateOnlyAfterOk)
{
    showHost();
    frame->generateReport();
    // Each command shows its dialog modally; the script acts on it.
    auto command = [](void (TFrameReport::*execute)(), TFrameReport* f, std::function<void()> script) {
        QTimer::singleShot(0, std::move(script));
        (f->*execute)();
    };
    command(&TFrameReport::ActionEditExecute, frame, [&] {
        ASSERT_NE(dataEditor(), nullptr);
        dataEditor()->dataGrid->item(0, 1)->setText(" 75 ");
        dataEditor()->btOK->click();
    });
    EXPECT_EQ(plan.made, 2);
    EXPECT_TRUE(shown().contains("Frecuencia: 75"));
    command(&TFrameReport::ActionEditExecute, frame, [&] {
        dataEditor()->dataGrid->item(0, 1)->setText("80");
        dataEditor()->btCancel->click();
    });
    EXPECT_EQ(plan.made, 2);
    EXPECT_EQ(study->reportData->getUserData("HEART_RATE/avgBPMvalue"), "75");

    command(&TFrameReport::ActionOptionsExecute, frame, [&] {
        ASSERT_NE(options(), nullptr);
        // The recording start reaches the dialog.
        EXPECT_EQ(options()->dtpDateStart->date(), QDate(2026, 12, 11));
        EXPECT_EQ(options()->dtpTimeStart->time().toString("HH:mm"), "08:17");
        options()->sectionBox("printSTTable")->setChecked(false);
        options()->btOK->click();
    });
    EXPECT_EQ(plan.made, 3);
    EXPECT_EQ(study->reportData->getOption("printSTTable"), "false");
    command(&TFrameReport::ActionOptionsExecute, frame, [&] { options()->btCancel->click(); });
    EXPECT_EQ(plan.made, 3);
}

// The editor shows the rows of the channels the study has: a two-channel
// study has no third-channel ST row, and the rows after it still store under
// their own keys; a three-channel study has all sixty.
TEST_F(FrameTest, TheDataEditorShowsOnlyTheStudysChannels)
{
    showHost();
    THolterStudy* threeChannels = newStudyWithFrames(db, 250, 3, std::string(3 * 250 * 10, '\0'), "20261211091743");
    const struct {
        THolterStudy* study;
        int rows;
    } cases[] = {{study, 59}, {threeChannels, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        c.study->reportData->setUserData("ST/STLEVEL_AVG(2)", "-0,4");
        frame->setStudy(c.study);
        QTimer::singleShot(0, [&] {
            ASSERT_NE(dataEditor(), nullptr);
            ASSERT_EQ(dataEditor()->dataGrid->rowCount(), c.rows);
            int third = -1, pauses = -1;
            for (int row = 0; row < c.rows; ++row) {
                const QString label = dataEditor()->dataGrid->item(row, 0)->text();
                if (label == "Nivel ST promedio (canal 3)")
                    third = row;
                if (label == "Cantidad total de pausas")
                    pauses = row;
            }
            EXPECT_EQ(third >= 0, c.rows == 60);
            ASSERT_GE(pauses, 0);
            dataEditor()->dataGrid->item(pauses, 1)->setText("4");
            dataEditor()->btOK->click();
        });
        frame->ActionEditExecute();
        EXPECT_EQ(c.study->reportData->getUserData("PAUSE/PAUSE_COUNT"), "4");
        EXPECT_EQ(c.study->reportData->getUserData("ST/STLEVEL_AVG(2)"), "-0,4");
    }
}

TEST_F(FrameTest, SaveExportsThePagesShown)
{
    study->properties["patient/surname"] = "Pérez";
    study->properties["patient/name"] = "Ana";
    showHost();
    frame->generateReport();
    const int runs = plan.prepares;

    // Cancelled: nothing written.
    frame->saveReportAsPdf();
    EXPECT_EQ(messages.saveQuestion.fileName.toStdString(), "Pérez Ana - Informe Holter");
    EXPECT_EQ(messages.saveQuestion.filter.toStdString(), "Archivos Adobe PDF (*.pdf)");
    EXPECT_EQ(messages.saveQuestion.defaultSuffix, "pdf");

    const std::filesystem::path path = dir.path() / "informe.pdf";
    messages.paths.push_back(QString::fromStdString(path.string()));
    frame->ActionSave->trigger();
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), shown());
    // The engine did not run again.
    EXPECT_EQ(plan.prepares, runs);

    // A folder that does not exist: the failure is told, no file is left.
    messages.texts.clear();
    messages.kinds.clear();
    const std::filesystem::path bad = dir.path() / "missing" / "informe.pdf";
    messages.paths.push_back(QString::fromStdString(bad.string()));
    frame->ActionSave->trigger();
    ASSERT_EQ(messages.kinds.size(), 2u);
    EXPECT_EQ(messages.kinds[0], ScriptedMessages::SaveFile);
    EXPECT_EQ(messages.kinds[1], ScriptedMessages::Message);
    // In the interface's language, with the path and the system's reason.
    EXPECT_EQ(messages.texts[1], "No se pudo guardar el informe en \"" + bad.string() + "\": la carpeta no existe");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// Not the folder a file dialog visited last (the recordings' at an import):
// the documents folder at first, then where the last report was saved.
TEST_F(FrameTest, TheSaveDialogOpensWhereTheLastReportWent)
{
    showHost();
    frame->generateReport();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::filesystem::path reports = dir.path() / "reports";
    std::filesystem::create_directories(reports);
    const struct {
        std::filesystem::path chosen; // empty: cancelled
        QString proposedFolder;
    } steps[] = {
        {{}, documents},
        {reports / "a.pdf", documents},
        {{}, QString::fromStdString(reports.string())},
        // A failed save leaves the folder of the last one that succeeded.
        {dir.path() / "missing" / "b.pdf", QString::fromStdString(reports.string())},
        {{}, QString::fromStdString(reports.string())},
    };
    for (const auto& step : steps) {
        if (!step.chosen.empty())
            messages.paths.push_back(QString::fromStdString(step.chosen.string()));
        frame->saveReportAsPdf();
        EXPECT_EQ(messages.saveQuestion.folder, step.proposedFolder) << step.chosen;
    }
    // A remembered folder removed since: the documents folder again.
    std::filesystem::remove_all(reports);
    frame->saveReportAsPdf();
    EXPECT_EQ(messages.saveQuestion.folder, documents);
}

TEST_F(FrameTest, PrintTakesTheShownReportAndPage)
{
    showHost();
    frame->generateReport();
    frame->ActionLast->trigger();
    frame->ActionPrint->trigger();
    EXPECT_EQ(printed.times, 1);
    EXPECT_EQ(printed.report, &frame->currentGenerator()->report());
    EXPECT_EQ(printed.page, 2);

    // A printer that fails: told in the interface's language, with the
    // printer (or its file) and the system's reason.
    messages.texts.clear();
    printed.failure.emplace("the printer could not start printing", holter::rpt::PrintError::Stage::Start,
                            QStringLiteral("/sin/carpeta/informe.pdf"), ENOENT);
    frame->ActionPrint->trigger();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0],
              "La impresora \"/sin/carpeta/informe.pdf\" no pudo comenzar a imprimir el informe: la carpeta no existe");
    printed.failure.emplace("the printer could not finish printing", holter::rpt::PrintError::Stage::Finish,
                            QStringLiteral("Oficina"), 0);
    frame->ActionPrint->trigger();
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1],
              "La impresora \"Oficina\" no pudo terminar de imprimir el informe: el sistema no inform\u00f3 la causa");
}
