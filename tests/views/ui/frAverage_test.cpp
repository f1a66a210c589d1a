#include "views/ui/frAverage.h"

#include "model/beat.h"
#include "model/holterStudy.h"
#include "support/shots.h"
#include "support/studyInWindow.h"
#include "views/averageMeasures.h"
#include "views/beatAverager.h"
#include "platform/i18n.h"

#include <QComboBox>
#include <QImage>
#include <QLocale>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class AverageFrameTest : public testsupport::StudyInWindowTest {
protected:
    void SetUp() override
    {
        StudyInWindowTest::SetUp();
        openAverage();
    }
    // The study, opened afresh, in a window on the average view, its texts
    // in the language then set.
    void reopenAverage()
    {
        closeWindow();
        openDatabase();
        openStudy();
        openAverage();
    }
    void openAverage()
    {
        openWindow(Analyses::None, {1100, 700}, "average");
        frame = dynamic_cast<TFrameAverage*>(window->frame(holter::View::Average));
        ASSERT_NE(frame, nullptr);
    }
    // A valid beat about `seconds` into the recording.
    int beatNear(double seconds)
    {
        TBeat b;
        EXPECT_TRUE(study->beats->findBeatAfter(seconds, b));
        while (!b.valid && study->beats->getNextBeat(b.index, b)) {
        }
        return b.index;
    }

    TFrameAverage* frame = nullptr;
};

} // namespace

TEST_F(AverageFrameTest, AveragesTheSecondsBeforeTheBeatAndFollowsTheSelection)
{
    // The ECG view may already have routed its first beat here when the
    // window opened; what counts is what follows the selection below.
    const int first = beatNear(600);
    frame->showBeat(first);
    EXPECT_EQ(frame->selectedBeat, first);
    const int tenSeconds = frame->averager->count;
    EXPECT_GE(tenSeconds, 5);
    const Vector a = frame->picture.average;
    EXPECT_EQ(a.size, 199);
    EXPECT_GT(frame->picture.measures[11].value, 0.0); // an R wave stands out

    frame->cbTimeRange->setCurrentIndex(4); // 30 s
    EXPECT_GT(frame->averager->count, tenSeconds);
    frame->cbTimeRange->setCurrentIndex(1);
    EXPECT_EQ(frame->averager->count, tenSeconds);

    // Another beat, another average; a channel change does not re-average.
    frame->showBeat(beatNear(3000));
    const Vector b = frame->picture.average;
    double diff = 0;
    for (int i = 0; i < a.size; ++i)
        diff += std::abs(a.data[i] - b.data[i]);
    EXPECT_GT(diff, 0.0);
    const int count = frame->averager->count;
    frame->sbChannel[1]->click();
    EXPECT_EQ(frame->channel, 1);
    EXPECT_EQ(frame->averager->count, count);

    // A beat the list lacks: the empty average, levels 0, and no values
    // offered as measurements.
    frame->showBeat(1 << 30);
    EXPECT_EQ(frame->averager->count, 0);
    EXPECT_EQ(frame->picture.measures[5].value, 0.0);
    EXPECT_FALSE(frame->picture.averaged);
}

TEST_F(AverageFrameTest, OpenedBeforeAnyBeatWasChosenItShowsAWholeAverage)
{
    // As the window routes it when no beat was chosen in the strip.
    frame->showBeat(0);
    EXPECT_GT(frame->averager->count, 0);
    EXPECT_TRUE(frame->picture.averaged);
    testsupport::saveShot(*window, QStringLiteral("FrameAverage-opened"));
    // Every sample of the trace within the plot at the scale it shows.
    const holter::TAverageBeatPicture& pic = frame->picture;
    const int h = frame->pbAverageBeat->height();
    const double pxCm = 2 * ((frame->pbAverageBeat->width() - holter::kAveragePanelWidth) / pic.duration() * 0.2);
    for (int i = 0; i < pic.average.size; ++i)
        EXPECT_LE(std::abs(pxCm * pic.range / pic.scale * pic.average.data[i] / (1 << pic.resolutionBits)), h / 2)
            << i;
    EXPECT_EQ(frame->edScale->text().toDouble(), pic.scale);
    // A scale the user types stays.
    frame->edScale->clear();
    QTest::keyClicks(frame->edScale, "0.5");
    frame->showBeat(beatNear(600));
    EXPECT_EQ(frame->picture.scale, 0.5);
}

// The panel's intervals are read off the wave cursors; a new average puts
// them on the waves of the beats it took, so its QT is theirs (what the beat
// panel shows beat by beat), on each channel, not the cursors' first places.
TEST_F(AverageFrameTest, WaveCursorsSitOnTheWavesOfTheBeatsAveraged)
{
    const int index = beatNear(600);
    TBeatAverager again(frame->averager->signal, study->beats);
    const std::vector<TBeat> taken = holter::averageBeatsBefore(again, *study->beats, index, 10.0);
    ASSERT_GE(taken.size(), 5u);
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        double qt = 0, qrs = 0;
        int nQt = 0, nQrs = 0;
        for (const TBeat& b : taken) {
            if (b.hasChannelValue(channel, TChannelMeasure::QT))
                qt += b.getChannelValue(channel, TChannelMeasure::QT), ++nQt;
            if (b.hasChannelValue(channel, TChannelMeasure::QrsWidth))
                qrs += b.getChannelValue(channel, TChannelMeasure::QrsWidth), ++nQrs;
        }
        ASSERT_GT(nQt, 0);
        ASSERT_GT(nQrs, 0);
        frame->showBeat(index);
        frame->sbChannel[channel]->click();
        const auto& m = frame->picture.measures;
        const auto& c = frame->picture.cursors;
        EXPECT_NEAR(m[9].value, qt / nQt, 1e-9);   // Int. QT
        EXPECT_NEAR(m[3].value, qrs / nQrs, 1e-9); // Int. QRS
        EXPECT_GT(m[9].value, 0.3);
        EXPECT_LT(c[holter::QRSi].position, c[holter::R].position);
        EXPECT_LT(c[holter::R].position, c[holter::QRSf].position + 0.02);
        EXPECT_LT(c[holter::QRSf].position, c[holter::T].position);
        EXPECT_LT(c[holter::T].position, c[holter::Tf].position);
    }
}

// A QT that ends past the first 0.8 s window (0.62 s from an onset about
// 0.28 s into it) reads whole: the window widens to show its end, and returns
// to 0.8 s for an average of ordinary beats.
TEST_F(AverageFrameTest, ALongQTReadsWholeInAWiderWindow)
{
    const double firstDuration = frame->picture.duration();
    ASSERT_LT(firstDuration, 0.8);
    const int index = beatNear(600);
    TBeat beat;
    ASSERT_TRUE(study->beats->getBeat(index, beat));
    const double end = beat.time;
    ASSERT_TRUE(study->beats->findBeatAfter(end - 12.0, beat));
    int lengthened = 0;
    do {
        if (beat.hasChannelValue(0, TChannelMeasure::QT)) {
            beat.setChannelValue(0, TChannelMeasure::QT, 0.62);
            study->beats->updateBeat(beat);
            ++lengthened;
        }
    } while (beat.time < end && study->beats->getNextBeat(beat.index, beat));
    ASSERT_GT(lengthened, 5);

    frame->showBeat(index);
    frame->sbChannel[0]->click();
    const auto& c = frame->picture.cursors;
    EXPECT_NEAR(frame->picture.measures[9].value, 0.62, 1e-9); // Int. QT
    EXPECT_GT(frame->picture.duration(), c[holter::Tf].position + 0.09);
    EXPECT_EQ(frame->picture.average.size, frame->picture.windowLength);
    EXPECT_LT(c[holter::T].position, c[holter::Tf].position);

    frame->showBeat(beatNear(60));
    EXPECT_EQ(frame->picture.duration(), firstDuration);
    EXPECT_LT(frame->picture.measures[9].value, 0.5);
}

// A P wave found late on every beat, with a long PR: mirrored about its
// peak, its end would lie after the QRS onset ("Dur. P 0,290", "Seg. PR
// -0,044"). Such a boundary is neither shown as a value nor drawn; a
// cursor dragged past the one after it gives no interval either.
TEST_F(AverageFrameTest, ABoundaryThatCannotBeIsNeitherMeasuredNorDrawn)
{
    const int index = beatNear(600);
    TBeat beat;
    ASSERT_TRUE(study->beats->getBeat(index, beat));
    const double end = beat.time;
    ASSERT_TRUE(study->beats->findBeatAfter(end - 12.0, beat));
    int moved = 0;
    do {
        if (beat.hasChannelValue(0, TChannelMeasure::RWave)) {
            const double onset = beat.hasChannelValue(0, TChannelMeasure::QWave)
                                     ? beat.getChannelValue(0, TChannelMeasure::QWave) - 0.01
                                     : beat.getChannelValue(0, TChannelMeasure::RWave) - 0.02;
            beat.setChannelValue(0, TChannelMeasure::PWave, onset - 0.03);
            beat.setChannelValue(0, TChannelMeasure::PR, 0.25);
            study->beats->updateBeat(beat);
            ++moved;
        }
    } while (beat.time < end && study->beats->getNextBeat(beat.index, beat));
    ASSERT_GT(moved, 5);

    frame->showBeat(index);
    frame->sbChannel[0]->click();
    const holter::TAverageBeatPicture& pic = frame->picture;
    EXPECT_FALSE(pic.cursors[holter::Pf].known);
    EXPECT_TRUE(pic.cursors[holter::Pi].known);
    EXPECT_TRUE(pic.cursors[holter::QRSi].known);
    // Dur. P, Seg. PR and Amp. P read at the P wave's end; Int. PR does not.
    for (int m : {0, 1, 10})
        EXPECT_EQ(holter::averageMeasureText(pic, m), QStringLiteral("–")) << m;
    EXPECT_NEAR(pic.measures[2].value, 0.25, 1e-9);
    EXPECT_NE(holter::averageMeasureText(pic, 3), QStringLiteral("–"));

    // Not drawn: no blue line where its cursor stands, one where Pi does; and
    // never hot under the mouse.
    const QImage shot = frame->pbAverageBeat->grab().toImage();
    const int plot = frame->pbAverageBeat->width() - holter::kAveragePanelWidth;
    auto blueRows = [&](int cursor) {
        const int x = static_cast<int>(plot * pic.cursors[cursor].position / pic.duration());
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            blue += shot.pixelColor(x, y) == QColor(0, 0, 255);
        return blue;
    };
    EXPECT_EQ(blueRows(holter::Pf), 0);
    EXPECT_GT(blueRows(holter::Pi), shot.height() / 2);
    frame->pbAverageBeatMouseMove(static_cast<int>(plot * pic.cursors[holter::Pf].position / pic.duration()), false);
    EXPECT_NE(frame->picture.hotCursor, holter::Pf);

    // A cursor dragged before the one it ends: no interval.
    frame->picture.cursors[holter::QRSf].position = frame->picture.cursors[holter::QRSi].position - 0.01;
    frame->computeMeasures();
    EXPECT_EQ(holter::averageMeasureText(pic, 3), QStringLiteral("–"));
    testsupport::saveShot(*window, QStringLiteral("FrameAverage-impossible"));
}

TEST_F(AverageFrameTest, DraggingACursorUpdatesTheMeasures)
{
    frame->showBeat(beatNear(600));
    const int width = frame->pbAverageBeat->width();
    ASSERT_GT(width, 600);
    const int plot = width - holter::kAveragePanelWidth;
    const double dur = frame->picture.duration();
    const int stX = static_cast<int>(plot * frame->picture.cursors[holter::ST].position / dur);

    frame->pbAverageBeatMouseMove(stX + 3, false);
    EXPECT_EQ(frame->picture.hotCursor, holter::ST);
    EXPECT_EQ(frame->pbAverageBeat->cursor().shape(), Qt::SizeHorCursor);
    const double levelBefore = frame->picture.measures[5].value;
    frame->pbAverageBeatMouseMove(plot / 2 + 40, true);
    EXPECT_GT(frame->picture.cursors[holter::ST].position, 0.44);
    EXPECT_NE(frame->picture.measures[5].value, levelBefore);
    // Beyond the plot the cursor stops at its end and reads inside the average.
    frame->pbAverageBeatMouseMove(width + 50, true);
    EXPECT_LT(frame->picture.cursors[holter::ST].position, dur);
    frame->pbAverageBeatMouseMove(stX, false);
    frame->pbAverageBeatMouseMove(-20, false);
    EXPECT_EQ(frame->picture.hotCursor, -1);
    EXPECT_EQ(frame->pbAverageBeat->cursor().shape(), Qt::ArrowCursor);
    frame->pbAverageBeatMouseMove(50, true); // no hot cursor: nothing moves
    EXPECT_GT(frame->picture.cursors[holter::ST].position, 0.7);

    // Hidden cursors are never hot; scale texts that are not positive keep it.
    frame->btCursorsWave->click();
    const int isoX = static_cast<int>(plot * frame->picture.cursors[holter::ISO].position / dur);
    frame->pbAverageBeatMouseMove(isoX, false);
    EXPECT_NE(frame->picture.hotCursor, holter::ISO);
    frame->btCursorsAll->click();
    frame->edScale->setText(QStringLiteral("2"));
    EXPECT_EQ(frame->picture.scale, 2.0);
    for (const char* t : {"0", "x1", ""}) {
        frame->edScale->setText(QString::fromLatin1(t));
        EXPECT_EQ(frame->picture.scale, 2.0) << t;
    }
    frame->edScale->setText(QStringLiteral("1.0"));
    frame->picture.cursors[holter::ST].position = 0.44;
    frame->picture.hotCursor = holter::R;
    frame->refresh();
    testsupport::saveShot(*window, QStringLiteral("StudyWindowAverage"));
}

TEST_F(AverageFrameTest, ThePanelWritesTheLanguagesDecimalSeparatorAndEveryLineFitsInside)
{
    const QLocale before;
    holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    struct Case {
        const char* language;
        QLocale locale;
        QChar point;
    } cases[] = {
        {"es", QLocale(QLocale::Spanish, QLocale::Spain), u','},
        {"en", QLocale(QLocale::English, QLocale::UnitedStates), u'.'},
        {"it", QLocale(QLocale::Italian, QLocale::Italy), u','},
        {"pt", QLocale(QLocale::Portuguese, QLocale::Portugal), u','},
    };
    for (const Case& c : cases) {
        holter::i18n::setLanguage(c.language);
        QLocale::setDefault(c.locale);
        reopenAverage();
        frame->showBeat(beatNear(600));
        const holter::TAverageBeatPicture& pic = frame->picture;
        ASSERT_TRUE(pic.averaged);
        const QChar other = c.point == u'.' ? u',' : u'.';
        for (int i = 0; i < holter::kAverageMeasureCount; ++i) {
            const QString text = holter::averageMeasureText(pic, i);
            EXPECT_TRUE(text.contains(c.point)) << c.language << " " << text.toStdString();
            EXPECT_FALSE(text.section(u' ', 0, 0).contains(other)) << c.language << " " << text.toStdString();
        }

        // As drawn: nothing right of the panel's border, no name running into its value.
        QWidget& box = *frame->pbAverageBeat;
        const QImage shot = box.grab().toImage();
        QFont bold = box.font();
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold), regular(box.font());
        const holter::TAveragePanelLayout panel = holter::averagePanelLayout(pic, box.rect(), boldMetrics, regular);
        EXPECT_GE(panel.box.left(), box.width() - holter::kAveragePanelWidth) << c.language;
        EXPECT_LE(panel.firstBaseline + panel.lineHeight * (holter::kAverageMeasureCount - 1) + regular.descent(),
                  panel.box.bottom() - 2)
            << c.language;
        int ink = 0;
        for (int y = panel.box.top(); y <= panel.box.bottom(); ++y)
            for (int x = panel.box.right() + 2; x < shot.width(); ++x)
                ink += shot.pixelColor(x, y) != Qt::white;
        EXPECT_EQ(ink, 0) << c.language;
        for (int i = 0; i < holter::kAverageMeasureCount; ++i) {
            EXPECT_LT(panel.nameX + boldMetrics.horizontalAdvance(pic.measures[i].name), panel.valueX)
                << c.language << " " << pic.measures[i].name.toStdString();
            EXPECT_LE(panel.valueX + regular.horizontalAdvance(holter::averageMeasureText(pic, i)),
                      panel.box.right() - 2)
                << c.language << " " << pic.measures[i].name.toStdString();
        }
        testsupport::saveShot(*window, QStringLiteral("FrameAverage-panel-") + QLatin1String(c.language));
    }
    holter::i18n::setLanguage("es");
    QLocale::setDefault(before);
}

// Beats made false, or restored, change the average shown at once: the
// figures never include a beat the study no longer has.
TEST_F(AverageFrameTest, AnEditOfTheAveragedBeatsAveragesAgain)
{
    const int shown = beatNear(600);
    frame->showBeat(shown);
    const int before = frame->averager->count;
    ASSERT_GE(before, 5);
    // Three valid beats a few seconds before the one shown.
    TBeat b;
    ASSERT_TRUE(study->beats->getBeat(shown, b));
    std::vector<int> gone;
    for (int i = beatNear(b.time - 5.0); gone.size() < 3 && i < shown; ++i)
        if (study->beats->getBeat(i, b) && b.valid)
            gone.push_back(i);
    ASSERT_EQ(gone.size(), 3u);
    study->deleteBeats(gone.data(), static_cast<int>(gone.size()));
    EXPECT_EQ(frame->selectedBeat, shown);
    EXPECT_LT(frame->averager->count, before);
    study->undeleteBeats(gone.data(), static_cast<int>(gone.size()));
    EXPECT_EQ(frame->averager->count, before);
}
