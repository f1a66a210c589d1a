// The gallery: the real workstation on a study made the way a technician
// makes one (a recording file imported, opened, pre-processed, processed and
// analysed), with a picture of every window, view and dialog saved where
// HOLTER_SHOTS points. Run by scripts/gallery under Xvfb, where the screen
// itself is taken for the main window so menus and pop-ups show as a user
// sees them; dialogs are taken with their children.
#include "app/appPaths.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "app/ui/fAbout.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fSplash.h"
#include "app/ui/fStudyData.h"
#include "app/ui/fStudyOrganizer.h"
#include "app/ui/studyWorkflow.h"
#include "model/beatClassification.h"
#include "controls/LinearEcgDisplay.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/importFixtures.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"
#include "recorders/ui/fSourceConfig.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "report/ui/frReport.h"
#include "support/modalDriver.h"
#include "support/qtApp.h"
#include "support/roadRecording.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/tempDir.h"
#include "views/arrhythmiaEvents.h"
#include "views/ui/ChildWin.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/fUserSTMeasure.h"
#include "views/ui/frArrhythmia.h"
#include "views/ui/frClassification.h"
#include "views/ui/frConclusion.h"
#include "views/ui/frECG.h"
#include "views/ui/frHRV.h"
#include "views/ui/frQT.h"
#include "views/ui/frTables.h"
#include "views/ui/studyReportFrame.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using Answer = holter::IUserMessages::Answer;
namespace fs = std::filesystem;

namespace {

// Long enough for every analysis to have something to show, short enough
// for a run under the sanitizers.
constexpr double kRecordingSeconds = 480.0;

// The interface language of the pictures: HOLTER_GALLERY_LANGUAGE ("en",
// "it" or "pt"), else "es"; with the regional formats and the system
// language of a technician there, and the folder such a technician keeps
// the recordings in.
struct GalleryLanguage {
    const char* code;
    QLocale locale;
    QLocale::Language system;
    const char* recordings;
};

const GalleryLanguage& language()
{
    static const GalleryLanguage languages[] = {
        {"es", QLocale(QLocale::Spanish, QLocale::Argentina), QLocale::Spanish, "grabaciones"},
        {"en", QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::English, "recordings"},
        {"it", QLocale(QLocale::Italian, QLocale::Italy), QLocale::Italian, "registrazioni"},
        {"pt", QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::Portuguese, "gravacoes"},
    };
    const QByteArray asked = qgetenv("HOLTER_GALLERY_LANGUAGE");
    for (const GalleryLanguage& l : languages)
        if (asked == l.code)
            return l;
    return languages[0];
}

bool onRealScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Lets layouts, timers and paints settle before a picture.
void settle(int ms = 120)
{
    QTest::qWait(ms);
}

// A top-level window as on the screen (menus and pop-ups included) under X;
// elsewhere as it renders itself.
QImage screenPicture(QWidget& window)
{
    if (onRealScreen()) {
        const QRect frame = window.frameGeometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .toImage();
    }
    return window.grab().toImage();
}

void shoot(QWidget& widget, const QString& name)
{
    settle();
    testsupport::saveShot(widget.grab().toImage(), name);
}

// Clicks once the current handler has returned, from the event loop, as a
// user's click comes.
void clickLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

// Calls `grab` once, as soon as `ready` holds, while a modal loop runs.
class GrabWhen : public QObject {
public:
    GrabWhen(std::function<bool()> ready, std::function<void()> grab)
        : ready(std::move(ready)), grab(std::move(grab))
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            if (!done && this->ready()) {
                done = true;
                timer.stop();
                this->grab();
            }
        });
        timer.start();
    }
    bool done = false;

private:
    std::function<bool()> ready;
    std::function<void()> grab;
    QTimer timer;
};

// What the whole gallery shares: the workstation in a temporary folder with
// the road's study imported, processed and open in its window.
struct Road {
    TempDir dir;
    ScriptedMessages prompts;
    std::unique_ptr<holter::AppContext> app;
    TMainForm* w = nullptr;

    holter::AppPaths paths() const
    {
        return {HOLTER_TEST_LOCALE_DIR, dir.path() / "data" / "HOLTER.DB", dir.path() / "config" / "settings.ini"};
    }
    // A short folder for the recordings, as a technician's would be: the
    // import dialogs show its path whole.
    fs::path shortFolder = fs::temp_directory_path() / ("hg-" + std::to_string(QCoreApplication::applicationPid()));
    fs::path recordings() const { return shortFolder / language().recordings; }
    ~Road()
    {
        app.reset();
        std::error_code ec;
        fs::remove_all(shortFolder, ec);
    }

    TMDIChild* child() const { return holter::TStudyWorkflow::studyWindowOf(w->activeStudyWindow()); }
    THolterStudy* study() const
    {
        TMDIChild* c = child();
        return c ? c->study : nullptr;
    }

    // The rules run and the main window active again, as after a user's pause.
    void idle()
    {
        if (QApplication::activeWindow() != w) {
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w, 500);
        }
        w->actionList().updateAll();
    }
    void trigger(QAction* action)
    {
        idle();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    void shootMain(const QString& name)
    {
        idle();
        settle(250);
        testsupport::saveShot(screenPicture(*w), name);
    }
};

Road* road = nullptr;

struct Gallery : ::testing::Test {
    static void SetUpTestSuite()
    {
        testApp();
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage(language().code);
        // The technician's regional formats: day first, 24-hour clock.
        QLocale::setDefault(language().locale);
        road = new Road;
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
        TBeatClassification::clearBasicTypeLabels();
    }
    void SetUp() override
    {
        if (!road->app && ::testing::UnitTest::GetInstance()->current_test_info()->name() != std::string("Splash"))
            GTEST_SKIP() << "the workstation did not start";
    }
    Road& r() { return *road; }
};

} // namespace

TEST_F(Gallery, Splash)
{
    TSplashScreen splashScreen(60000);
    ASSERT_NE(splashScreen.window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splashScreen.window()));
    settle(150);
    const QImage splash = screenPicture(*splashScreen.window());
    splashScreen.close();
    testsupport::saveShot(splash, QStringLiteral("FormSplash"));

    // The workstation starts as the program starts it.
    r().app = std::make_unique<holter::AppContext>(
        holter::AppContext::Options{r().paths(), language().system});
    r().w = r().app->mainForm();
    TMainForm& w = *r().w;
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Without a window manager nothing maximises it: the screen's space.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (w.frameGeometry().size() != available.size())
        w.setGeometry(available);
    settle(200);

    // The report in the pictures' language: left unset, it would follow the
    // machine's own language, not the technician's the gallery stands for.
    r().app->database()->setConfig("language/report", language().code);

    // A letterhead with a logo, for the report and its dialog.
    const fs::path logo = r().dir.path() / "logo.png";
    QImage picture(240, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(QColor(200, 30, 45));
        g.setPen(Qt::NoPen);
        g.drawEllipse(QRect(20, 20, 80, 80));
        g.setPen(QColor(20, 60, 120));
        QFont f = g.font();
        f.setPixelSize(40);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRect(110, 20, 120, 80), Qt::AlignCenter, QStringLiteral("HC"));
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string())));
    r().app->database()->headings = {{"Hospital Central", "Servicio de Cardiología", logo.string(),
                                         "Av. Siempreviva 742", "Tel. 555-0100", "true"},
                                        {"Clínica del Sur", "Dr. Gómez", "", "Calle 9", "", "false"}};
}

TEST_F(Gallery, MainWindowWithAMenuOpen)
{
    TMainForm& w = *r().w;
    r().idle();
    // "Archivo" with its "Importar" submenu, the road's first step.
    QMenu* archivo = nullptr;
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(w.FileOpen))
            archivo = a->menu();
    ASSERT_NE(archivo, nullptr);
    w.menuBar()->setActiveAction(archivo->menuAction());
    settle(150);
    archivo->setActiveAction(w.FileOpen);
    settle(200);
    QImage shot = screenPicture(w);
    if (!onRealScreen()) {
        QPainter g(&shot);
        g.drawPixmap(w.mapFromGlobal(archivo->pos()), archivo->grab());
    }
    testsupport::saveShot(shot, QStringLiteral("MainForm"));
    archivo->close();
    w.menuBar()->setActiveAction(nullptr);
    settle(100);
}

TEST_F(Gallery, ImportTheRecording)
{
    Road& road = r();
    fs::create_directories(road.recordings());
    road::writeRecording(road.recordings() / "h0611.ecg", kRecordingSeconds);
    road.app->settings().setValue("FormImport/LastLocation", road.recordings().string());

    // Imported without processing: "Abrir estudio" processes it.
    road.prompts.answers = {Answer::No};
    ModalDriver driver;
    std::unique_ptr<GrabWhen> midTransfer;
    driver.then([&](QWidget& modal) {
        auto* d = qobject_cast<TFormImport*>(&modal);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->fileList->topLevelItemCount(), 1);
        d->fileList->setCurrentItem(d->fileList->topLevelItem(0));
        shoot(*d, QStringLiteral("FormImport"));
        // The acquisition opens inside the import: a driver of its own, and
        // the outcome read once the import has returned.
        ModalDriver acquisition;
        acquisition.then([&](QWidget& m) {
            auto* a = qobject_cast<TFormAcquire*>(&m);
            ASSERT_NE(a, nullptr);
            shoot(*a, QStringLiteral("FormAcquire"));
            midTransfer = std::make_unique<GrabWhen>(
                [a] { return a->isVisible() && a->gaugeProgress->value() >= 40; },
                [a] { testsupport::saveShot(a->grab().toImage(), QStringLiteral("FormAcquire-transfer")); });
            clickLater(a->btStart);
        });
        d->btImport->click();
        EXPECT_EQ(acquisition.pending(), 0u);
        // The acquisition dialog goes with the import's showing.
        midTransfer.reset();
        EXPECT_EQ(d->lastOutcome, TImportFlow::Acquired);
        d->btClose->click();
    });
    road.trigger(road.w->FileImport);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_FALSE(road.prompts.texts.empty());
}

TEST_F(Gallery, OpenPreProcessAndProcessIntoTheStudyWindow)
{
    Road& road = r();
    road.prompts.answers = {Answer::Yes};
    ModalDriver driver;
    std::unique_ptr<GrabWhen> running;
    driver.then([&](QWidget& modal) {
        auto* d = qobject_cast<TFormOpenStudy*>(&modal);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->listStudies->topLevelItemCount(), 1);
        d->listStudies->setCurrentItem(d->listStudies->topLevelItem(0));
        shoot(*d, QStringLiteral("FormOpenStudy"));
        clickLater(d->btOK);
    });
    driver.then([&](QWidget& modal) {
        auto* d = qobject_cast<TFormPreProcess*>(&modal);
        ASSERT_NE(d, nullptr);
        settle(300);
        shoot(*d, QStringLiteral("FormPreProcess"));
        clickLater(d->btContinue);
    });
    driver.then([&](QWidget& modal) {
        auto* d = qobject_cast<TFormProcess*>(&modal);
        ASSERT_NE(d, nullptr);
        settle(200);
        shoot(*d, QStringLiteral("FormProcess"));
        running = std::make_unique<GrabWhen>(
            // Processing runs in the loop's turns: no waiting in here.
            [d] { return d->isVisible() && !d->btStart->isEnabled() && d->gaugeProgress->value() >= 40; },
            [d] { testsupport::saveShot(d->grab().toImage(), QStringLiteral("FormProcess-running")); });
        clickLater(d->btStart);
    });
    road.trigger(road.w->FileOpen);
    EXPECT_EQ(driver.pending(), 0u);

    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(road.w->activeStudyWindow()->isMaximized());
    EXPECT_EQ(child->study->status, 2);
    EXPECT_TRUE(child->study->resultsCurrent);
    EXPECT_GT(child->study->beats->getCount(), 400);
    road.shootMain(QStringLiteral("StudyWindow"));
}

// The strip's own dialog first, so the events view has the event to show.
TEST_F(Gallery, EventSavedFromTheStrip)
{
    Road& road = r();
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    auto* ecg = dynamic_cast<TFrameECG*>(child->frame(holter::View::Ecg));
    ASSERT_NE(ecg, nullptr);
    ecg->display->setStartTime(140);
    ModalDriver driver;
    driver.then([&](QWidget& modal) {
        auto* editor = dynamic_cast<TFormEventEditor*>(&modal);
        ASSERT_NE(editor, nullptr);
        editor->edDescription->setText(QStringLiteral("Mareo, pausa sinusal"));
        shoot(*editor, QStringLiteral("FormEventEditor"));
        editor->accept();
    });
    road.idle();
    ecg->btSaveEvent->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_GE(child->study->events->getCount(), 1);
}

TEST_F(Gallery, BeatPopupOnTheStrip)
{
    Road& road = r();
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    auto* ecg = dynamic_cast<TFrameECG*>(child->frame(holter::View::Ecg));
    ASSERT_NE(ecg, nullptr);
    ecg->showBeat(30);
    ecg->fillPopupMenu();
    road.idle();
    settle(150);
    ecg->popupMenu->popup(ecg->display->mapToGlobal(QPoint(ecg->display->width() / 2, 40)));
    settle(250);
    QImage shot = screenPicture(*road.w);
    if (!onRealScreen()) {
        QPainter g(&shot);
        g.drawPixmap(road.w->mapFromGlobal(ecg->popupMenu->pos()), ecg->popupMenu->grab());
    }
    testsupport::saveShot(shot, QStringLiteral("StudyWindow-BeatPopup"));
    ecg->popupMenu->hide();
}

TEST_F(Gallery, EveryMainViewByItsAction)
{
    Road& road = r();
    TMainForm& w = *road.w;
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    const struct {
        QAction* action;
        const char* view;
        const char* shot;
    } views[] = {
        {w.viewAction(holter::View::CompressedEcg), "compressedEcg", "StudyWindow-CompressedECG"},
        {w.viewAction(holter::View::Classification), "classification", "StudyWindow-Classification"},
        {w.viewAction(holter::View::Arrhythmia), "arrhythmia", "StudyWindow-Arrhythmia"},
        {w.viewAction(holter::View::Average), "average", "StudyWindow-Average"},
        {w.viewAction(holter::View::Graphics), "graphics", "StudyWindow-Graphics"},
        {w.viewAction(holter::View::Tables), "tables", "StudyWindow-Tables"},
        {w.viewAction(holter::View::Events), "events", "StudyWindow-Events"},
        {w.viewAction(holter::View::Conclusion), "conclusion", "StudyWindow-Conclusion"},
        {w.viewAction(holter::View::Pr), "pr", "StudyWindow-PR"},
        {w.viewAction(holter::View::Hrv), "hrv", "StudyWindow-HRV"},
        {w.viewAction(holter::View::Qt), "qt", "StudyWindow-QT"},
        {w.viewAction(holter::View::Report), "report", "StudyWindow-Report"},
    };
    for (const auto& v : views) {
        road.trigger(v.action);
        EXPECT_TRUE(child->isViewVisible(v.view)) << v.view;
        if (v.action == w.viewAction(holter::View::Arrhythmia)) {
            // The pause the recording holds, listed.
            auto* f = dynamic_cast<TFrameArrhythmia*>(child->frame(holter::View::Arrhythmia));
            ASSERT_NE(f, nullptr);
            QTreeWidgetItem* pauses = nullptr;
            for (QTreeWidgetItemIterator it(f->treeArrhythmia); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toInt() == holter::kPauseCode)
                    pauses = *it;
            ASSERT_NE(pauses, nullptr);
            f->treeArrhythmia->setCurrentItem(pauses);
        }
        if (v.action == w.viewAction(holter::View::Report)) {
            // The letterhead chosen as the user does, in the report's list.
            auto* report = dynamic_cast<TStudyReportFrame*>(child->frame(holter::View::Report));
            ASSERT_NE(report, nullptr);
            QComboBox* headings = report->report->cbHeadings;
            ASSERT_GE(headings->count(), 1);
            headings->setCurrentIndex(0);
            emit headings->activated(0);
        }
        road.shootMain(QString::fromLatin1(v.shot));
    }
    auto* report = dynamic_cast<TStudyReportFrame*>(child->frame(holter::View::Report));
    ASSERT_NE(report, nullptr);
    report->report->ActionTwoPages->trigger();
    road.shootMain(QStringLiteral("StudyWindow-Report-TwoPages"));
    report->report->ActionNext->trigger();
    road.shootMain(QStringLiteral("StudyWindow-Report-Pages3-4"));

    // The strip and the beat data alone: every main view hidden.
    road.trigger(w.viewAction(holter::View::Report));
    EXPECT_FALSE(child->isViewVisible("report"));
    if (!child->isViewVisible("ecg"))
        road.trigger(w.viewAction(holter::View::Ecg));
    if (!child->isViewVisible("data"))
        road.trigger(w.viewAction(holter::View::Data));
    EXPECT_TRUE(child->isViewVisible("ecg"));
    EXPECT_TRUE(child->isViewVisible("data"));
    road.shootMain(QStringLiteral("StudyWindow-ECG-Data"));
}

// The views with pages of their own: each page by its button.
TEST_F(Gallery, PagesOfTheViews)
{
    Road& road = r();
    TMainForm& w = *road.w;
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    auto* tables = dynamic_cast<TFrameTables*>(child->frame(holter::View::Tables));
    auto* hrv = dynamic_cast<TFrameHRV*>(child->frame(holter::View::Hrv));
    auto* qt = dynamic_cast<TFrameQT*>(child->frame(holter::View::Qt));
    ASSERT_TRUE(tables && hrv && qt);
    const struct {
        QAction* action;
        QAbstractButton* button;
        const char* shot;
    } pages[] = {
        {w.viewAction(holter::View::Tables), tables->btTableBrady, "StudyWindow-Tables-Bradycardia"},
        {w.viewAction(holter::View::Tables), tables->btTableST, "StudyWindow-Tables-ST"},
        {w.viewAction(holter::View::Hrv), hrv->btGraphicsTime, "StudyWindow-HRV-GraphicsTime"},
        {w.viewAction(holter::View::Hrv), hrv->btTableFreq, "StudyWindow-HRV-TableFrequency"},
        {w.viewAction(holter::View::Hrv), hrv->btGraphicsFreq, "StudyWindow-HRV-GraphicsFrequency"},
        {w.viewAction(holter::View::Qt), qt->btGraphicsQTc, "StudyWindow-QT-QTc"},
    };
    for (const auto& page : pages) {
        road.idle();
        if (!page.action->isChecked())
            road.trigger(page.action);
        ASSERT_NE(page.button, nullptr) << page.shot;
        page.button->click();
        road.shootMain(QString::fromLatin1(page.shot));
    }
    tables->btTable->click();
    hrv->btTableTime->click();
    qt->btGraphicsQT->click();

    // An arrhythmia chosen from the list: the strip goes to it.
    road.trigger(w.viewAction(holter::View::Arrhythmia));
    auto* arrhythmia = dynamic_cast<TFrameArrhythmia*>(child->frame(holter::View::Arrhythmia));
    ASSERT_NE(arrhythmia, nullptr);
    if (arrhythmia->listArrhythmia->count() > 0) {
        arrhythmia->listArrhythmia->setCurrentRow(0);
    }
    road.shootMain(QStringLiteral("StudyWindow-Arrhythmia-Pause"));
}

TEST_F(Gallery, ConclusionWrittenWithAPredefinedText)
{
    Road& road = r();
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    road.trigger(road.w->viewAction(holter::View::Conclusion));
    auto* f = dynamic_cast<TFrameConclusion*>(child->frame(holter::View::Conclusion));
    ASSERT_NE(f, nullptr);
    road.prompts.inputs = {QStringLiteral("Ritmo sinusal con extrasístoles ventriculares aisladas."),
                           QStringLiteral("Pausa sinusal de 2,8 s sin síntomas referidos.")};
    f->ActionTextNewExecute();
    f->ActionTextNewExecute();
    ASSERT_GE(f->listPredefinedText->count(), 2);
    f->richEditText->setPlainText(QStringLiteral("Estudio Holter de 8 minutos en tres canales. "));
    f->richEditText->moveCursor(QTextCursor::End);
    f->listPredefinedText->setCurrentRow(0);
    f->ActionTextInsertExecute();
    f->ActionSaveExecute();
    road.shootMain(QStringLiteral("StudyWindow-Conclusion-Written"));
}

TEST_F(Gallery, DialogsOfTheViews)
{
    Road& road = r();
    TMainForm& w = *road.w;
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);

    // A new beat subclass, from the classification view.
    road.trigger(w.viewAction(holter::View::Classification));
    auto* classes = dynamic_cast<TFrameClassification*>(child->frame(holter::View::Classification));
    ASSERT_NE(classes, nullptr);
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto* d = dynamic_cast<TFormCreateBeatSubclass*>(&modal);
            ASSERT_NE(d, nullptr);
            d->edSubtype->setText(QStringLiteral("aberrante"));
            shoot(*d, QStringLiteral("FormCreateBeatSubclass"));
            d->reject();
        });
        classes->ActionAddSubclassExecute();
        EXPECT_EQ(driver.pending(), 0u);
    }

    // Manual ST measurement.
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto* d = dynamic_cast<TFormUserSTMeasure*>(&modal);
            ASSERT_NE(d, nullptr);
            settle(300);
            shoot(*d, QStringLiteral("FormUserSTMeasure"));
            d->btCancel->click();
        });
        road.trigger(w.StudyRecalcST);
        EXPECT_EQ(driver.pending(), 0u);
    }

    // The report's options and data editor, from the report view.
    road.trigger(w.viewAction(holter::View::Report));
    auto* report = dynamic_cast<TStudyReportFrame*>(child->frame(holter::View::Report));
    ASSERT_NE(report, nullptr);
    for (const auto& [action, name] : {std::pair{report->report->ActionOptions, "FormReportOptions"},
                                       std::pair{report->report->ActionEdit, "FormReportDataEditor"}}) {
        ModalDriver driver;
        const QString shot = QString::fromLatin1(name);
        driver.then([shot](QWidget& modal) {
            shoot(modal, shot);
            static_cast<QDialog&>(modal).reject();
        });
        road.idle();
        action->trigger();
        EXPECT_EQ(driver.pending(), 0u) << name;
    }
    road.trigger(w.viewAction(holter::View::Report));
}

TEST_F(Gallery, ResultsUpdateAfterAFalseBeat)
{
    Road& road = r();
    TMainForm& w = *road.w;
    TMDIChild* child = road.child();
    ASSERT_NE(child, nullptr);
    road.trigger(w.viewAction(holter::View::Graphics));
    if (w.ConfigAutoUpdateResults->isChecked())
        road.trigger(w.ConfigAutoUpdateResults);
    auto* ecg = dynamic_cast<TFrameECG*>(child->frame(holter::View::Ecg));
    ASSERT_NE(ecg, nullptr);
    ecg->showBeat(12);
    ecg->fillPopupMenu();
    ecg->miDelete->trigger();
    road.idle();
    EXPECT_TRUE(w.StudyUpdateResults->isEnabled());

    // The panel is up while the analyses run: taken as results are told.
    struct PanelShot : IHolterStudyObserver {
        TMainForm* w = nullptr;
        bool taken = false;
        void studyChanged(THolterStudy*) override {}
        void resultsUpdated(THolterStudy*) override
        {
            if (taken || !w->panelAnalysisProgress->isVisible())
                return;
            taken = true;
            testsupport::saveShot(screenPicture(*w), QStringLiteral("MainForm-AnalysisProgress"));
        }
    } panel;
    panel.w = &w;
    child->study->addObserver(&panel);
    road.trigger(w.StudyUpdateResults);
    auto& observers = child->study->observers;
    observers.erase(std::remove(observers.begin(), observers.end(), &panel), observers.end());
    EXPECT_TRUE(panel.taken);
    road.idle();
    EXPECT_FALSE(w.StudyUpdateResults->isEnabled());
    road.trigger(w.ConfigAutoUpdateResults);
}

TEST_F(Gallery, StudyDataOrganizerAndNewStudy)
{
    Road& road = r();
    TMainForm& w = *road.w;
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto* d = qobject_cast<TFormStudyData*>(&modal);
            ASSERT_NE(d, nullptr);
            shoot(*d, QStringLiteral("FormStudyData"));
            d->btCancel->click();
        });
        road.trigger(w.StudyData);
        EXPECT_EQ(driver.pending(), 0u);
    }
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto* d = qobject_cast<TFormStudyOrganizer*>(&modal);
            ASSERT_NE(d, nullptr);
            if (d->listStudies->topLevelItemCount() > 0)
                d->listStudies->setCurrentItem(d->listStudies->topLevelItem(0));
            shoot(*d, QStringLiteral("FormStudyOrganizer"));
            d->btClose->click();
        });
        road.trigger(w.FileOrganizer);
        EXPECT_EQ(driver.pending(), 0u);
    }

    // "Nuevo estudio" with a USB recorder: the study data in new-study
    // mode, the patient list and a patient's data; cancelled before the
    // recorder is asked for.
    road.app->database()->setConfig("adquisition/source", "USB");
    ModalDriver driver;
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormStudyData*>(&modal);
        ASSERT_NE(d, nullptr);
        shoot(*d, QStringLiteral("FormStudyData-new"));
        clickLater(d->btFindPatient);
    });
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormPatientList*>(&modal);
        ASSERT_NE(d, nullptr);
        ASSERT_GE(d->listPatients->topLevelItemCount(), 1);
        d->listPatients->topLevelItem(0)->setSelected(true);
        d->listPatients->setCurrentItem(d->listPatients->topLevelItem(0));
        shoot(*d, QStringLiteral("FormPatientList"));
        clickLater(d->btEdit);
    });
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormPatientData*>(&modal);
        ASSERT_NE(d, nullptr);
        shoot(*d, QStringLiteral("FormPatientData"));
        d->btCancel->click();
    });
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormPatientList*>(&modal);
        ASSERT_NE(d, nullptr);
        d->btCancel->click();
    });
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormStudyData*>(&modal);
        ASSERT_NE(d, nullptr);
        d->btCancel->click();
    });
    road.trigger(w.FileNew);
    EXPECT_EQ(driver.pending(), 0u);
}

namespace {

struct DialogShot {
    QAction* action;
    const char* shot;
};

// Each dialog opened by its action, pictured and closed.
void shootEachDialog(Road& road, std::initializer_list<DialogShot> dialogs)
{
    for (const DialogShot& d : dialogs) {
        ModalDriver driver;
        const QString shot = QString::fromLatin1(d.shot);
        driver.then([shot](QWidget& modal) {
            shoot(modal, shot);
            static_cast<QDialog&>(modal).reject();
        });
        road.trigger(d.action);
        EXPECT_EQ(driver.pending(), 0u) << d.shot;
    }
}

} // namespace

TEST_F(Gallery, SettingsDialogsAndTheAboutBox)
{
    Road& road = r();
    TMainForm& w = *road.w;
    shootEachDialog(road, {
        {w.ConfigAnalysis, "FormAnalysisConfig"},
        {w.ConfigInstitutionData, "FormInstitutionDataConfig"},
        {w.ConfigRecordingSource, "FormSourceConfig"},
        {w.ConfigECGGain, "FormGainConfig"},
        {w.ConfigECGLeads, "FormLeadsConfig"},
        {w.ConfigFilter, "FormFilterConfig"},
        {w.ConfigColorCode, "FormColorCodeConfig"},
        {w.ConfigLanguage, "FormLanguageConfig"},
        {w.HelpAbout, "AboutBox"},
    });
}

TEST_F(Gallery, RecorderDialogsWithoutHardware)
{
    Road& road = r();
    TMainForm& w = *road.w;
    road.app->database()->setConfig("adquisition/source", "USB");
    shootEachDialog(road, {
        {w.UtilClearRecorder, "FormClearRecorder"},
        {w.UtilDumpRecorderEvents, "FormDumpRecorderEvents"},
    });
    {
        // Made as the new-study command makes it.
        TFormConnectRecorder connect(road.app->database(), road.w);
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            shoot(modal, QStringLiteral("FormConnectRecorder"));
            static_cast<QDialog&>(modal).reject();
        });
        connect.exec();
        EXPECT_EQ(driver.pending(), 0u);
    }

    // The legacy import, over a folder with a previous-generation recording.
    LegacyFields legacy;
    legacy.patientName = "Rosa Ib\xe1\xf1" "ez";
    const fs::path folder = road.shortFolder / "legacy";
    fs::create_directories(folder);
    writeLegacyFile(folder / "PAC0001.DAT", legacy, countingSamples(100 * 60, 3));
    legacy.patientName = "Juan P\xe9rez";
    writeLegacyFile(folder / "PAC0002.DAT", legacy, countingSamples(100 * 30, 3));
    road.app->settings().setValue("FormImportLegacy/LastLocation", folder.string());
    ModalDriver driver;
    driver.then([](QWidget& modal) {
        auto* d = qobject_cast<TFormImportLegacy*>(&modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fileList->topLevelItemCount(), 2);
        d->fileList->setCurrentItem(d->fileList->topLevelItem(0));
        shoot(*d, QStringLiteral("FormImportLegacy"));
        d->btClose->click();
    });
    road.trigger(w.FileImportLegacy);
    EXPECT_EQ(driver.pending(), 0u);
}
