#include "views/ui/frArrhythmia.h"

#include "analysis/heartRateAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/holterReportData.h"
#include "model/rawFileSignal.h"
#include "model/runningRR.h"
#include "model/studyReview.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "report/views/TfrSignalView.h"
#include "support/fileSizeLimit.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyInWindow.h"
#include "views/arrhythmiaEvents.h"
#include "views/beatData.h"

#include <QAction>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace holter;
using holter::IUserMessages;

namespace {

class ArrhythmiaFrameTest : public testsupport::StudyInWindowTest {
protected:
    void SetUp() override
    {
        StudyInWindowTest::SetUp();
        openArrhythmia();
    }
    // The processed study in a study window as the workstation opens it,
    // showing the arrhythmia view.
    void openArrhythmia()
    {
        openWindow(Analyses::Updated, {1100, 700}, "arrhythmia");
        f = dynamic_cast<TFrameArrhythmia*>(window->frame(holter::View::Arrhythmia));
        ASSERT_NE(f, nullptr);
        QObject::connect(f, &TStudyFrame::selectSpan, [this](double start, double end) {
            ++announced;
            span = {start, end};
        });
    }

    std::vector<QTreeWidgetItem*> nodes() const
    {
        std::vector<QTreeWidgetItem*> out;
        for (int i = 0; i < f->treeArrhythmia->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = f->treeArrhythmia->topLevelItem(i);
            out.push_back(top);
            for (int j = 0; j < top->childCount(); ++j)
                out.push_back(top->child(j));
        }
        return out;
    }
    void selectPosition(int position) { f->treeArrhythmia->setCurrentItem(nodes().at(static_cast<size_t>(position))); }
    int currentPosition() const
    {
        const auto all = nodes();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == f->treeArrhythmia->currentItem())
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < f->listArrhythmia->count(); ++i)
            out.push_back(f->listArrhythmia->item(i)->text().toStdString());
        return out;
    }
    std::vector<std::string> expectedRows(int code) const
    {
        std::vector<std::string> out;
        if (const TEventList* list = arrhythmiaEvents(*study, code))
            for (const TEvent& e : list->events)
                out.push_back(arrhythmiaRowCaption(code, e, f->recordingStart).toStdString());
        return out;
    }

    TFrameArrhythmia* f = nullptr;
    int announced = 0;
    std::pair<double, double> span; // the last one announced
};

constexpr int kPairPosition = 1, kBigeminyPosition = 3, kPausePosition = 8;

} // namespace

TEST_F(ArrhythmiaFrameTest, ListsTheFixturesEventsUnderTheirKinds)
{
    const auto all = nodes();
    ASSERT_EQ(all.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(all[static_cast<size_t>(i)]->text(0), arrhythmiaNodeCaption(*study, i)) << i;
        // Only the two groups go without a count.
        EXPECT_EQ(all[static_cast<size_t>(i)]->text(0).contains(QStringLiteral("  (")), i != 0 && i != 5) << i;
        EXPECT_EQ(all[static_cast<size_t>(i)]->data(0, Qt::UserRole).toInt(), arrhythmiaKinds()[static_cast<size_t>(i)].code);
    }
    EXPECT_EQ(f->treeArrhythmia->topLevelItemCount(), 5);
    EXPECT_TRUE(all[0]->isExpanded());
    EXPECT_TRUE(all[5]->isExpanded());
    EXPECT_EQ(currentPosition(), 0);
    EXPECT_EQ(f->listArrhythmia->count(), 0);
    EXPECT_TRUE(all[8]->text(0).startsWith(QStringLiteral("Pausas RR > 2.0 seg.  (")));
    EXPECT_TRUE(all[9]->text(0).startsWith(QStringLiteral("Bradicardia < 60 bpm  (")));
    EXPECT_TRUE(all[10]->text(0).startsWith(QStringLiteral("Taquicardia > 120 bpm  (")));

    // The fixture has no bigeminy: one run of 95 s joins the results.
    arrhythmiaEvents(*study, 2)->append(3600.0 + 4 * 60 + 5, 95.0, 0.0);
    f->refresh();
    EXPECT_EQ(nodes()[kBigeminyPosition]->text(0).toStdString(), "Bigeminismos  (1 evento)");
    // In each language: the count in its number's form, the pause interval
    // with the language's decimal separator.
    {
        i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        const QLocale before;
        struct Language {
            const char* code;
            QLocale locale;
            const char* bigeminy;
            const char* pauses;
        };
        const Language languages[] = {
            {"it", QLocale(QLocale::Italian, QLocale::Italy), "Bigeminismi  (1 evento)", "Pause RR > 2,0 sec.  ("},
            {"pt", QLocale(QLocale::Portuguese, QLocale::Brazil), "Bigeminismos  (1 evento)", "Pausas RR > 2,0 seg.  ("},
            {"en", QLocale(QLocale::English, QLocale::UnitedStates), "Bigeminies  (1 event)", "RR pauses > 2.0 sec.  ("},
        };
        for (const Language& l : languages) {
            i18n::setLanguage(l.code);
            QLocale::setDefault(l.locale);
            f->refresh();
            EXPECT_EQ(nodes()[kBigeminyPosition]->text(0).toStdString(), l.bigeminy);
            EXPECT_TRUE(nodes()[kPausePosition]->text(0).startsWith(QString::fromUtf8(l.pauses)))
                << nodes()[kPausePosition]->text(0).toStdString();
        }
        i18n::setLanguage("es");
        QLocale::setDefault(before);
        f->refresh();
    }
    for (int position : {kPairPosition, kBigeminyPosition, 7, kPausePosition, 9, 10}) {
        const int code = arrhythmiaKinds()[static_cast<size_t>(position)].code;
        selectPosition(position);
        EXPECT_FALSE(rows().empty()) << all[static_cast<size_t>(position)]->text(0).toStdString();
        EXPECT_EQ(rows(), expectedRows(code));
    }
    EXPECT_EQ(announced, 0);
    // The study starts at 10:30:00.
    selectPosition(kBigeminyPosition);
    EXPECT_EQ(rows(), std::vector<std::string>{"11:34:05  (1:35 min.)"});
    selectPosition(7);
    f->listArrhythmia->setCurrentRow(1);
    testsupport::saveShot(*window, QStringLiteral("FrameArrhythmia"));
}

TEST_F(ArrhythmiaFrameTest, AKindClickedWithTheMouseListsItsEvents)
{
    QTreeWidget* tree = f->treeArrhythmia;
    for (int position : {kPausePosition, kPairPosition, 0}) {
        QTreeWidgetItem* node = nodes()[static_cast<size_t>(position)];
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(currentPosition(), position);
        EXPECT_EQ(rows(), expectedRows(node->data(0, Qt::UserRole).toInt())) << position;
    }
    // The keys still do.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(currentPosition(), kPairPosition);
    EXPECT_FALSE(rows().empty());
}

TEST_F(ArrhythmiaFrameTest, ChoosingAnEventAnnouncesItsSpan)
{
    selectPosition(kPausePosition);
    ASSERT_GT(f->listArrhythmia->count(), 0);
    const TEvent& first = arrhythmiaEvents(*study, kPauseCode)->events.front();
    f->listArrhythmia->setCurrentRow(0);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(span.first, first.time);
    EXPECT_EQ(span.second, first.time + first.duration);
    EXPECT_TRUE(f->miDeleteEvent->isVisible());

    selectPosition(kPairPosition);
    f->listArrhythmia->setCurrentRow(0);
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(f->miDeleteEvent->isVisible());
}

TEST_F(ArrhythmiaFrameTest, ARemovedPauseIsAskedForAndStaysOutEverywhere)
{
    ScriptedMessages prompts;
    TEventList* pauses = arrhythmiaEvents(*study, kPauseCode);
    ASSERT_NE(pauses, nullptr);
    const int n = static_cast<int>(pauses->events.size());
    ASSERT_GT(n, 0);
    auto* pause = dynamic_cast<TPauseAnalysis*>(study->getAnalysis(TPauseAnalysis::NAME));
    const double total = pause->pauseCount->value;
    const double firstEnd = pauses->events.front().time + pauses->events.front().duration;
    const int hour = static_cast<int>(firstEnd / 3600.0);
    const double inHour = pause->pauseCountPerHour->getValue(hour);
    int updates = 0;
    struct Updates : IHolterStudyObserver {
        int* n;
        explicit Updates(int* n) : n(n) {}
        void studyChanged(THolterStudy*) override {}
        void resultsUpdated(THolterStudy*) override { ++*n; }
    } counter(&updates);
    study->addObserver(&counter);

    // Another node, or no row chosen: nothing is asked, nothing goes.
    selectPosition(kPairPosition);
    f->listArrhythmia->setCurrentRow(0);
    f->miDeleteEventClick();
    selectPosition(kPausePosition);
    f->miDeleteEventClick();
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_EQ(static_cast<int>(pauses->events.size()), n);

    // Asked; No keeps it.
    const std::vector<std::string> before = rows();
    f->listArrhythmia->setCurrentRow(0);
    announced = 0;
    f->miDeleteEventClick();
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"¿Eliminar el evento seleccionado?"});
    EXPECT_EQ(static_cast<int>(pauses->events.size()), n);

    prompts.answers.push_back(IUserMessages::Yes);
    f->miDeleteEventClick();
    const std::vector<std::string> after(before.begin() + 1, before.end());
    auto expectRemoved = [&](const char* when) {
        EXPECT_EQ(static_cast<int>(pauses->events.size()), n - 1) << when;
        EXPECT_EQ(pause->pauseCount->value, total - 1) << when;
        EXPECT_EQ(pause->pauseCountPerHour->getValue(hour), inHour - 1) << when;
        EXPECT_EQ(currentPosition(), kPausePosition) << when;
        EXPECT_EQ(nodes()[kPausePosition]->text(0), arrhythmiaNodeCaption(*study, kPausePosition)) << when;
        EXPECT_EQ(rows(), after) << when;
    };
    expectRemoved("removed");
    EXPECT_TRUE(f->listArrhythmia->selectedItems().isEmpty());
    EXPECT_EQ(announced, 0);
    // The other views were told.
    EXPECT_EQ(updates, 1);

    // A beat edit and the next run of the analyses keep it out.
    study->deleteBeat(5);
    updateResults(*study, nullptr);
    expectRemoved("after an update");
    study->observers.erase(std::remove(study->observers.begin(), study->observers.end(), &counter),
                           study->observers.end());
}

// A removal is the technician's correction of the study: it is kept with the
// study's files, so the pause stays out after closing and reopening (in the
// view, the count and the node's caption), until the study is processed again.
TEST_F(ArrhythmiaFrameTest, ARemovedPauseStaysOutAfterReopeningUntilTheStudyIsProcessedAgain)
{
    ScriptedMessages prompts;
    const auto pauseCount = [&] {
        return dynamic_cast<TPauseAnalysis*>(study->getAnalysis(TPauseAnalysis::NAME))->pauseCount->value;
    };
    const auto reopen = [&] {
        closeWindow();
        openArrhythmia();
        selectPosition(kPausePosition);
    };
    selectPosition(kPausePosition);
    const std::vector<std::string> before = rows();
    ASSERT_FALSE(before.empty());
    const double total = pauseCount();
    const QString caption = nodes()[kPausePosition]->text(0);
    // The beats as a new processing writes them: the removal marks the beat
    // that ends the pause.
    std::vector<TBeat> detected(static_cast<size_t>(study->beats->getCount()));
    for (int i = 0; i < study->beats->getCount(); ++i)
        ASSERT_TRUE(study->beats->getBeat(i, detected[static_cast<size_t>(i)]));
    f->listArrhythmia->setCurrentRow(0);
    prompts.answers.push_back(IUserMessages::Yes);
    f->miDeleteEventClick();
    const std::vector<std::string> after(before.begin() + 1, before.end());
    ASSERT_EQ(rows(), after);
    {
        SCOPED_TRACE("reopened");
        reopen();
        EXPECT_EQ(rows(), after);
        EXPECT_EQ(pauseCount(), total - 1);
        EXPECT_NE(nodes()[kPausePosition]->text(0), caption);
    }
    // A new processing starts from beats of its own: every pause counts again.
    holter::recordProcessing(*study->reportData, {0.0, study->signal->getDuration()});
    study->reportData->save();
    for (TBeat beat : detected) {
        // The reopened study's signal, not the closed one's.
        TBeat current;
        ASSERT_TRUE(study->beats->getBeat(beat.index, current));
        beat.signal = current.signal;
        study->beats->updateBeat(beat);
    }
    study->beats->flush();
    {
        SCOPED_TRACE("processed again");
        reopen();
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(pauseCount(), total);
        EXPECT_EQ(nodes()[kPausePosition]->text(0), caption);
    }
}

// A removal the disk refused is a correction held as every other: shown,
// told as not stored, and stored with the close.
TEST_F(ArrhythmiaFrameTest, APauseRemovalTheDiskRefusesIsShownToldAndStoredAtTheClose)
{
    ScriptedMessages prompts;
    const auto pauseCount = [&] {
        return dynamic_cast<TPauseAnalysis*>(study->getAnalysis(TPauseAnalysis::NAME))->pauseCount->value;
    };
    selectPosition(kPausePosition);
    const std::vector<std::string> before = rows();
    ASSERT_FALSE(before.empty());
    const double total = pauseCount();
    f->listArrhythmia->setCurrentRow(0);
    prompts.answers.push_back(IUserMessages::Yes);
    {
        FileSizeLimit full(16);
        f->miDeleteEvent->trigger();
    }
    ASSERT_EQ(prompts.texts.size(), 2u);
    EXPECT_NE(prompts.texts[1].find("No se pudo guardar la eliminación de la pausa"), std::string::npos)
        << prompts.texts[1];
    EXPECT_NE(prompts.texts[1].find("no quedó guardada"), std::string::npos) << prompts.texts[1];
    const std::vector<std::string> after(before.begin() + 1, before.end());
    EXPECT_EQ(rows(), after);
    EXPECT_EQ(pauseCount(), total - 1);
    closeWindow();
    openArrhythmia();
    selectPosition(kPausePosition);
    EXPECT_EQ(rows(), after);
    EXPECT_EQ(pauseCount(), total - 1);
}

// A study whose recording format is in doubt refuses a pause removal as it
// refuses every edit: the removed pauses follow the beats' times.
TEST_F(ArrhythmiaFrameTest, APauseRemovalIsRefusedWhileTheFormatIsInDoubt)
{
    ScriptedMessages prompts;
    StudyFileNotice doubt;
    doubt.what = StudyFileNotice::IndexCorrected;
    doubt.formatInDoubt = true;
    study->damagedFiles.push_back(doubt);
    selectPosition(kPausePosition);
    const std::vector<std::string> before = rows();
    ASSERT_FALSE(before.empty());
    f->listArrhythmia->setCurrentRow(0);
    prompts.answers.push_back(IUserMessages::Yes);
    f->miDeleteEvent->trigger();
    ASSERT_FALSE(prompts.texts.empty());
    EXPECT_NE(prompts.texts.back().find("No se puede corregir el estudio"), std::string::npos) << prompts.texts.back();
    EXPECT_EQ(rows(), before);
    study->damagedFiles.pop_back();
}

// The beats of 40 s deleted leave a pause longer than the beats file's RR
// field holds: the pause list, the longest RR, the beat's data and the
// report's strip read it whole.
TEST_F(ArrhythmiaFrameTest, APauseOfFortySecondsReadsWholeInTheListTheLongestRRAndTheReport)
{
    TBeat before, after;
    ASSERT_TRUE(study->beats->findBeatBefore(5000.0, before));
    std::vector<int> gone;
    for (bool more = study->beats->getNextBeat(before.index, after); more && after.time < 5040.0;
         more = study->beats->getNextBeat(after.index, after))
        gone.push_back(after.index);
    ASSERT_GT(gone.size(), 30u);
    study->deleteBeats(gone.data(), static_cast<int>(gone.size()));
    holter::updateResults(*study, nullptr);
    const double pause = TRunningRR::interval(before, after, study->signal->channelCount);
    ASSERT_GT(pause, 40.0);

    TEvent whole;
    whole.set(after.getChannelValue(0, TChannelMeasure::Fiducial) - pause, pause, pause);
    selectPosition(kPausePosition);
    const std::vector<std::string> listed = rows();
    const std::string row = arrhythmiaRowCaption(kPauseCode, whole, f->recordingStart).toStdString();
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), row) != listed.end()) << row;

    const auto* rr = dynamic_cast<TTrend*>(
        study->getAnalysis(THeartRateAnalysis::NAME)->getResult(THeartRateAnalysis::RR_TREND));
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(*std::max_element(rr->values.begin(), rr->values.end()), pause);

    const std::optional<BeatDataNode> data =
        beatDataTree(*study->beats, study->classification, study->signal, after.index);
    ASSERT_TRUE(data.has_value());
    const QString rrLine = formatFloat(QString::fromStdString(i18n::tr("'RR=' 0.00 'seg.'")), pause);
    EXPECT_TRUE(std::any_of(data->children.begin(), data->children.end(),
                            [&](const BeatDataNode& n) { return n.text == rrLine; }))
        << rrLine.toStdString();

    holter::rpt::TfrSignalView strip;
    strip.setStartTime(after.time - 5.0);
    strip.setViewTime(10.0);
    strip.setSignal(*study->signal, study->beats, study->classification);
    const auto& marks = strip.marks();
    const auto mark = std::find_if(marks.begin(), marks.end(), [&](const auto& m) {
        return m.time == after.getChannelValue(0, TChannelMeasure::Fiducial);
    });
    ASSERT_NE(mark, marks.end());
    EXPECT_EQ(mark->rr, pause);
}
