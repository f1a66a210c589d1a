// The whole road, headless: a recording file imported, opened and
// processed, reviewed in every view, corrected, concluded, reported as PDF,
// closed and reopened, archived and loaded back, and the program left.
// HOLTER_ROAD_RECORDING names a recording file to import in place of the
// synthetic one (a converted reference record, run by hand).
#include "app/road/roadFixture.h"

#include "app/ui/fStudyOrganizer.h"
#include "views/viewNavigation.h"
#include "analysis/holterAnalysis.h"
#include "analysis/result.h"
#include "controls/LinearEcgDisplay.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "platform/settings.h"
#include "recorders/recordingHeader.h"
#include "support/reportReadBack.h"
#include "support/roadRecording.h"
#include "support/shots.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/frConclusion.h"
#include "views/ui/frECG.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>

#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

constexpr double kRecordingSeconds = 240.0;
const QString kEventText = QStringLiteral("Palpitación en reposo");
const QString kConclusion = QStringLiteral("Ritmo sinusal. Extrasístoles ventriculares y supraventriculares "
                                           "aisladas. Una pausa de 2,8 s sin síntomas.");

// Words of a text, so that a line break in the PDF's text does not matter.
QString words(const QString& text)
{
    return text.simplified();
}

bool falseBeat(THolterStudy& study, int index)
{
    TBeat beat;
    return study.beats->getBeat(index, beat) && !beat.valid && beat.classId == -1;
}

// The beat whose fiducial point lies within 0.1 s of t, or -1.
int nearestBeat(THolterStudy& study, double t)
{
    TBeat beat;
    if (!study.beats->findBeatAt(t, beat))
        return -1;
    for (int i = std::max(0, beat.index - 1); i <= beat.index + 1; ++i) {
        TBeat b;
        if (study.beats->getBeat(i, b) && b.valid && std::abs(b.getChannelValue(0, TChannelMeasure::Fiducial) - t) < 0.1)
            return i;
    }
    return -1;
}

// The basic type code of a beat's class (0 N, 1 V, 3 S, ...); -1 without one.
int typeCode(THolterStudy& study, int index)
{
    TBeat beat;
    if (!study.beats->getBeat(index, beat) || beat.classId <= 0 || !study.classification)
        return -1;
    const TBeatClass* c = study.classification->getClass(beat.classId);
    return c ? TBeatClassification::getBasicTypeCode(c->label.c_str()) : -1;
}

} // namespace

TEST_F(RoadTest, FromARecordingFileToTheReportAndBack)
{
    Stopwatch clock;
    fs::create_directories(recordings);
    const char* external = std::getenv("HOLTER_ROAD_RECORDING");
    const bool synthetic = !external || !*external;
    const fs::path file = recordings / (synthetic ? fs::path("road-0001.ecg") : fs::path(external).filename());
    if (synthetic)
        road::writeRecording(file, kRecordingSeconds);
    else
        fs::copy_file(external, file);
    const auto summary = summarizeRecording(file);
    ASSERT_TRUE(summary) << "not a recording file: " << file;
    const QString patient = QString::fromStdString(summary->patient);
    if (synthetic) {
        EXPECT_EQ(patient, QStringLiteral("José Núñez"));
    }

    TMainForm& w = startShown();

    // Imported, not processed yet.
    ASSERT_EQ(importRecording(w, QString::fromStdString(file.filename().string()), Answer::No),
              TImportFlow::Acquired)
        << (prompts.texts.empty() ? "" : prompts.texts.back());
    ASSERT_EQ(storedStudies().size(), 1u);
    const int id = storedStudies()[0].id;
    EXPECT_EQ(storedStatus(id), 1);
    clock.lap("import");

    // Opened: processed now, pre-processing continued without saving,
    // processing to its end, the analyses behind the progress panel.
    bool panelShown = false;
    QObject::connect(w.analysisProgressBar, &QProgressBar::valueChanged, &w,
                     [&] { panelShown |= w.panelAnalysisProgress->isVisible(); });
    prompts.answers = {Answer::Yes};
    const size_t openPrompts = prompts.texts.size();
    openStudy(w, id, processToTheEnd);
    EXPECT_EQ(listed, QStringLiteral("Adquirido"));
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr) << (prompts.texts.empty() ? "" : prompts.texts.back());
    // Asked to process, and nothing else: no incomplete run, no error.
    EXPECT_EQ(prompts.texts.size(), openPrompts + 1) << prompts.texts.back();
    EXPECT_EQ(prompts.kinds.back(), ScriptedMessages::Question);
    THolterStudy* study = child->study;
    ASSERT_NE(study, nullptr);
    QMdiSubWindow* sub = w.activeStudyWindow();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(sub->windowTitle().startsWith(QStringLiteral("Estudio: ") + patient + QStringLiteral(" - ")))
        << sub->windowTitle().toStdString();
    EXPECT_TRUE(study->resultsCurrent);
    EXPECT_EQ(study->status, 2);
    EXPECT_EQ(storedStatus(id), 2);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(w.panelAnalysisProgress->isHidden());
    const int beatCount = study->beats->getCount();
    EXPECT_EQ(w.analysisProgressBar->maximum(), beatCount);
    if (synthetic) {
        // Every beat of the rhythm found, give or take a few, to the end of
        // the recording.
        int written = 0;
        for (const synth::Beat& b : road::rhythm(kRecordingSeconds))
            written += b.rTime < kRecordingSeconds;
        EXPECT_NEAR(beatCount, written, written / 50) << "beats found";
        // Each ectopic beat given its type: V for the wide ones, S for the
        // early narrow ones, N for the rest.
        int typed[3][3] = {}; // [written][found]: N, V, S
        int matched = 0;
        int takenAfterPause = 0;
        for (const synth::Beat& b : road::rhythm(kRecordingSeconds)) {
            const int i = nearestBeat(*study, b.rTime);
            if (i < 0)
                continue;
            ++matched;
            const int shape = b.shape == synth::Shape::Wide ? 1 : b.shape == synth::Shape::NoP ? 2 : 0;
            const int code = typeCode(*study, i);
            const int found = code == 1 ? 1 : code == 3 ? 2 : code == 0 ? 0 : -1;
            if (found >= 0)
                ++typed[shape][found];
            // The pause must not make the normal beats after it look early.
            const bool afterPause = b.rTime > road::kPauseAt && b.rTime < road::kPauseAt + road::kPauseLength + 10.0;
            takenAfterPause += shape == 0 && afterPause && found > 0;
        }
        EXPECT_GE(matched, written - 2);
        EXPECT_GT(typed[1][1], 0);
        EXPECT_EQ(typed[1][0] + typed[1][2], 0) << "V beats taken for N or S";
        EXPECT_GT(typed[2][2], 0);
        EXPECT_EQ(typed[2][0] + typed[2][1], 0) << "S beats taken for N or V";
        EXPECT_LE(typed[0][1] + typed[0][2], typed[0][0] / 100) << "N beats taken for V or S";
        EXPECT_EQ(takenAfterPause, 0) << "N beats after the pause taken for V or S";
        // The one pause, and no compensatory pause taken for one.
        THolterAnalysis* pause = study->getAnalysis(TPauseAnalysis::NAME);
        ASSERT_NE(pause, nullptr);
        const auto* pauses = dynamic_cast<const TEventList*>(pause->getResult(TPauseAnalysis::PAUSE_EVENTS));
        ASSERT_NE(pauses, nullptr);
        ASSERT_EQ(pauses->events.size(), 1u);
        EXPECT_NEAR(pauses->events[0].duration, road::kPauseLength, 0.1);
        EXPECT_NEAR(pauses->events[0].time, road::kPauseAt - 0.5, 0.5);
    }
    for (const char* name : {THeartRateAnalysis::NAME, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PSVC,
                             TPauseAnalysis::NAME, TArrhythmiaAnalysis::NAME, THRVAnalysis::NAME, TQTAnalysis::NAME,
                             TPRAnalysis::NAME})
        EXPECT_NE(study->getAnalysis(name), nullptr) << name;
    clock.lap("open, process, analyses");

    // Every view shown by its action (the strip and the data panel, shown
    // from the start, hidden first).
    const size_t promptsBefore = prompts.texts.size();
    for (const holter::ViewEntry& spec : holter::viewTable()) {
        SCOPED_TRACE(spec.name);
        auto* action = w.findChild<QAction*>(QString::fromLatin1(spec.action));
        ASSERT_NE(action, nullptr);
        idle(w);
        ASSERT_TRUE(action->isEnabled());
        if (child->isViewVisible(spec.view)) {
            action->trigger();
            EXPECT_FALSE(child->isViewVisible(spec.view));
            idle(w);
        }
        action->trigger();
        EXPECT_TRUE(child->isViewVisible(spec.view));
        w.actionList().updateAll();
        EXPECT_TRUE(action->isChecked());
    }
    EXPECT_EQ(prompts.texts.size(), promptsBefore) << prompts.texts.back();
    EXPECT_TRUE(study->resultsCurrent);
    clock.lap("every view");

    // A beat marked false from the strip's pop-up: results stale, F5.
    auto& ecg = dynamic_cast<TFrameECG&>(*child->frame(holter::View::Ecg));
    int beatIndex = beatCount / 2;
    for (TBeat b; study->beats->getBeat(beatIndex, b) && !b.valid;)
        ++beatIndex;
    ecg.showBeat(beatIndex);
    ASSERT_EQ(ecg.display->getSelectedBeatId(), beatIndex);
    emit ecg.display->customContextMenuRequested(ecg.display->rect().center());
    EXPECT_TRUE(ecg.popupMenu->isVisible());
    ecg.popupMenu->hide();
    ASSERT_TRUE(ecg.miDelete->isEnabled());
    EXPECT_EQ(ecg.miDelete->text(), QStringLiteral("Falso latido"));
    EXPECT_FALSE(ecg.miUndelete->isEnabled());
    ecg.miDelete->trigger();
    EXPECT_TRUE(falseBeat(*study, beatIndex));
    idle(w);
    EXPECT_FALSE(study->resultsCurrent);
    EXPECT_TRUE(w.StudyUpdateResults->isEnabled());
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(study->resultsCurrent);
    idle(w);
    EXPECT_FALSE(w.StudyUpdateResults->isEnabled());
    clock.lap("false beat, F5");

    // An event saved from the strip.
    const int eventsBefore = study->events->getCount();
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto* editor = dynamic_cast<TFormEventEditor*>(&modal);
            if (!editor)
                return refuse(modal, "event editor");
            editor->edDescription->setText(kEventText);
            editor->accept();
        });
        ecg.btSaveEvent->click();
        EXPECT_EQ(driver.pending(), 0u);
    }
    ASSERT_EQ(study->events->getCount(), eventsBefore + 1);
    EXPECT_EQ(QString::fromStdString(study->events->getEvent(eventsBefore)->description), kEventText);

    // The conclusion written and saved.
    idle(w);
    w.viewAction(holter::View::Conclusion)->trigger();
    auto& conclusion = dynamic_cast<TFrameConclusion&>(*child->frame(holter::View::Conclusion));
    conclusion.richEditText->setFocus();
    conclusion.richEditText->textCursor().insertText(kConclusion);
    ASSERT_TRUE(conclusion.richEditText->document()->isModified());
    conclusion.ActionSave->trigger();
    EXPECT_FALSE(conclusion.richEditText->document()->isModified());
    EXPECT_FALSE(study->properties["conclusion"].empty());
    clock.lap("event, conclusion");

    // "Guardar informe" to a PDF picked through the prompts.
    const fs::path pdf = dir.path() / "informe.pdf";
    prompts.paths.push_back(QString::fromStdString(pdf.string()));
    idle(w);
    w.FileSaveReport->trigger();
    EXPECT_TRUE(child->isViewVisible("conclusion"));
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(prompts.kinds.back(), ScriptedMessages::SaveFile) << prompts.texts.back();
    const QString pdfPath = QString::fromStdString(pdf.string());
    const testsupport::ToolRun check = testsupport::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfPath});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QString info = QString::fromUtf8(testsupport::runTool(QStringLiteral("pdfinfo"), {pdfPath}).out);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GT(pages.captured(1).toInt(), 1);
    const QString text =
        words(QString::fromUtf8(testsupport::runTool(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")}).out));
    EXPECT_TRUE(text.contains(patient)) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(words(kConclusion))) << text.toStdString();
    if (const QString shots = testsupport::shotsFolder(); !shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString kept = QDir(shots).filePath(QStringLiteral("report.pdf"));
        QFile::remove(kept);
        EXPECT_TRUE(QFile::copy(pdfPath, kept));
    }
    clock.lap("report PDF");

    // Closed and reopened: the false beat, the event and the conclusion kept.
    const auto keptEdits = [&](TMDIChild& window) {
        THolterStudy& s = *window.study;
        EXPECT_TRUE(falseBeat(s, beatIndex));
        ASSERT_EQ(s.events->getCount(), eventsBefore + 1);
        EXPECT_EQ(QString::fromStdString(s.events->getEvent(eventsBefore)->description), kEventText);
        auto& c = dynamic_cast<TFrameConclusion&>(*window.frame(holter::View::Conclusion));
        EXPECT_EQ(c.richEditText->toPlainText(), kConclusion);
        EXPECT_FALSE(c.richEditText->document()->isModified());
        EXPECT_TRUE(s.resultsCurrent);
    };
    idle(w);
    w.FileClose->trigger();
    idle(w);
    EXPECT_EQ(active(w), nullptr);
    EXPECT_FALSE(database().isStudyOpen(id));
    openStudy(w, id);
    EXPECT_EQ(listed, QStringLiteral("Procesado"));
    child = active(w);
    ASSERT_NE(child, nullptr);
    keptEdits(*child);
    idle(w);
    w.FileClose->trigger();
    clock.lap("close, reopen");

    // The organizer: archived to a zip and loaded back under a new number.
    const QString zip = QString::fromStdString((dir.path() / "archivo.zip").string());
    prompts.paths = {zip, zip};
    const size_t organizerPrompts = prompts.texts.size();
    {
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto* d = dynamic_cast<TFormStudyOrganizer*>(&modal);
            if (!d)
                return refuse(modal, "organizer");
            for (int i = 0; i < d->listStudies->topLevelItemCount(); ++i)
                if (d->listStudies->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
                    d->listStudies->setCurrentItem(d->listStudies->topLevelItem(i));
            d->btArchiveSave->click();
            d->btArchiveLoad->click();
            d->btClose->click();
        });
        idle(w);
        w.FileOrganizer->trigger();
        EXPECT_EQ(driver.pending(), 0u);
    }
    const std::vector<std::string> said(prompts.texts.begin() + static_cast<long>(organizerPrompts),
                                        prompts.texts.end());
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1], "El estudio se guardó en el archivo " + zip.toStdString());
    const QRegularExpressionMatch loaded =
        QRegularExpression(QStringLiteral("^Estudio recuperado con el número (\\d+)$"))
            .match(QString::fromStdString(said[3]));
    ASSERT_TRUE(loaded.hasMatch()) << said[3];
    const int restored = loaded.captured(1).toInt();
    EXPECT_NE(restored, id);
    EXPECT_EQ(storedStudies().size(), 2u);
    EXPECT_EQ(storedStatus(restored), 2);
    openStudy(w, restored);
    child = active(w);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->study->id, restored);
    EXPECT_TRUE(w.activeStudyWindow()->windowTitle().startsWith(QStringLiteral("Estudio: ") + patient));
    keptEdits(*child);
    clock.lap("archive, load back");

    // Left with the study window up and the tool bar hidden: the window
    // closes and the settings are written.
    idle(w);
    w.ActionShowToolbar->trigger();
    w.FileExit->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(database().isStudyOpen(restored));
    stop();
    holter::Settings settings(paths().settingsPath);
    EXPECT_EQ(settings.value("MainForm/ShowToolbar"), "false");
    EXPECT_EQ(settings.value("MainForm/AutoUpdateResults"), "true");
    clock.lap("exit");
}
