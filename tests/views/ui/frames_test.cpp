/*
 * Tests the study window's frames: the ECG strip, the compressed page, the beat data panel and the
 * events list. Each test opens a registered study in a 1200x760 window through the fixture, drives
 * a frame through its own widgets and actions, and checks the study's data, the other frames, and
 * what was stored once the window is closed and opened again. Modal event editors are answered by
 * handlers queued on a ModalDriver before the action that opens them. Messages are captured by
 * ScriptedMessages, whose answers queue supplies Yes replies. Saves made inside a FileSizeLimit
 * scope fail, which exercises the paths where an event stays only in the open study.
 */
#include "views/eventInput.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/frCompressedECG.h"
#include "views/ui/frData.h"
#include "views/ui/frECG.h"
#include "views/ui/frEvents.h"
#include "views/ui/frArrhythmia.h"
#include "views/ui/frGraphics.h"
#include "views/ui/frHRV.h"
#include "views/ui/frTables.h"
#include "views/ui/frameToolBar.h"

#include "platform/dateTime.h"
#include "platform/recordingStart.h"
#include "controls/CompressedEcgDisplay.h"
#include "controls/LinearEcgDisplay.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "processing/ecgFilter.h"
#include "support/memorySignal.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/modalDriver.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyInWindow.h"
#include "support/wholeTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using holter::View;

namespace {

// Runs the event loop until `done` or about two seconds have passed.
template <class F>
bool waitFor(F done)
{
    // The loop runs at most 400 rounds, each handling events for no more than 5 ms. It stops as
    // soon as done() holds. The final call reports the state after the last round, so a condition
    // met on that round still counts.
    for (int i = 0; i < 400 && !done(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Lets the modal driver see the reused editor go down before it shows again.
void settle()
{
    // The pause is measured in elapsed time rather than rounds. It lasts at least 30 ms even when
    // processEvents returns at once because nothing is pending.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The texts of a tree's top item and its children, depth first.
QStringList treeTexts(QTreeWidget& tree)
{
    // Only column 0 is read. Each item is listed before its children.
    QStringList out;
    // The walk needs std::function because a lambda cannot call itself by name.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out << item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return out;
}

// Every test starts with the window already open. The accessors below reach each frame through
// window->frame.
class FramesTest : public testsupport::StudyInWindowTest {
protected:
    void SetUp() override
    {
        StudyInWindowTest::SetUp();
        // openWindow is also called again after closeWindow, so that the frames read the stored
        // study and settings anew.
        openWindow();
    }
    void openWindow() { StudyInWindowTest::openWindow(Analyses::Registered, {1200, 760}); }

    // These static_casts are unchecked. TheFourFramesTakeTheirPlaces confirms the real types with
    // dynamic_cast.
    TFrameECG& ecg() { return *static_cast<TFrameECG*>(window->frame(holter::View::Ecg)); }
    TFrameData& data() { return *static_cast<TFrameData*>(window->frame(holter::View::Data)); }
    TFrameCompressedECG& compressed() { return *static_cast<TFrameCompressedECG*>(window->frame(holter::View::CompressedEcg)); }
    TFrameEvents& events() { return *static_cast<TFrameEvents*>(window->frame(holter::View::Events)); }

    // The first beat of a class of its own with the wanted validity.
    int findBeat(bool classified)
    {
        TBeat b;
        // A beat qualifies only at an index above 50, so 51 is the earliest result. It must also
        // be valid, and its classId must be positive or not, as asked. Callers assert against the
        // -1 returned when no beat qualifies.
        for (int i = 0; i < study->beats->getCount(); ++i)
            if (study->beats->getBeat(i, b) && b.valid && (b.classId > 0) == classified && i > 50)
                return i;
        return -1;
    }

};

} // namespace

// A recording start corrected in the study data: every view that shows
// clock times reads the new start, as reopening the study would.
TEST_F(FramesTest, ACorrectedRecordingStartMovesEveryViewsClock)
{
    // The new start string is converted by recordingStartDateTime into the value every view is
    // then compared against. recordingStartChanged is what passes it on to the frames.
    study->recordingDateTime = "20090101131500";
    const double start = holter::recordingStartDateTime(study->recordingDateTime);
    window->recordingStartChanged();
    EXPECT_DOUBLE_EQ(ecg().display->getSignalStart(), start);
    EXPECT_DOUBLE_EQ(compressed().display->signalStart, start);
    EXPECT_DOUBLE_EQ(events().recordingStart, start);
    EXPECT_DOUBLE_EQ(data().recordingStart, start);
    // Each frame type keeps its own recordingStart member, so the lambda casts per view. The 0.0
    // default is never reached for the four views looped over below.
    const auto clockOf = [&](holter::View v) {
        switch (v) {
        case holter::View::Tables: return static_cast<TFrameTables*>(window->frame(v))->recordingStart;
        case holter::View::Hrv: return static_cast<TFrameHRV*>(window->frame(v))->recordingStart;
        case holter::View::Arrhythmia: return static_cast<TFrameArrhythmia*>(window->frame(v))->recordingStart;
        case holter::View::Graphics: return static_cast<TFrameGraphics*>(window->frame(v))->recordingStart;
        default: return 0.0;
        }
    };
    for (holter::View v : {holter::View::Tables, holter::View::Hrv, holter::View::Arrhythmia, holter::View::Graphics})
        EXPECT_DOUBLE_EQ(clockOf(v), start) << holter::viewEnumerator(v);
}

TEST_F(FramesTest, TheFourFramesTakeTheirPlaces)
{
    // These checks prove the types that the fixture's unchecked accessors assume.
    EXPECT_NE(dynamic_cast<TFrameECG*>(window->frame(holter::View::Ecg)), nullptr);
    EXPECT_NE(dynamic_cast<TFrameData*>(window->frame(holter::View::Data)), nullptr);
    EXPECT_NE(dynamic_cast<TFrameCompressedECG*>(window->frame(holter::View::CompressedEcg)), nullptr);
    EXPECT_NE(dynamic_cast<TFrameEvents*>(window->frame(holter::View::Events)), nullptr);
    // The fixture is recorded at 250 Hz.
    EXPECT_TRUE(ecg().checkFilteredECG->isEnabled());
}

TEST_F(FramesTest, TheFramesDrawWithTheSettingsStoredWhenTheWindowOpened)
{
    // The settings are written while the window is closed. The values read at the next open can
    // then be told apart from those written afterwards.
    closeWindow();
    db->setConfig("colorCode/V", "255");
    db->setConfig("filter/noise", "no");
    db->setConfig("filter/baseline", "no");
    openWindow();
    // Changed while the window is open: the window keeps what it read.
    db->setConfig("colorCode/V", "65280");
    db->setConfig("filter/noise", "notch50hz");

    // The page still shows the colour code stored before the window opened, not the one written
    // after.
    EXPECT_EQ(compressed().display->colorCodes.color("V"), 255);
    // No filter stage: the filtered strip is the recording itself.
    ecg().checkFilteredECG->setChecked(true);
    // With both filter stages off, checking the filtered box leaves the strip on the study's own
    // signal object.
    EXPECT_EQ(ecg().display->getSignal(), study->signal);

    // The next window reads them anew.
    closeWindow();
    openWindow();
    EXPECT_EQ(compressed().display->colorCodes.color("V"), 65280);
    ecg().checkFilteredECG->setChecked(true);
    // After reopening, the notch setting is in force, so the filtered strip shows a signal object
    // other than the recording.
    EXPECT_NE(ecg().display->getSignal(), study->signal);
}

TEST_F(FramesTest, ABeatPickedOnThePageIsCentredInTheStripAndShownInThePanel)
{
    const int id = findBeat(true);
    ASSERT_GE(id, 0);
    window->showView("compressedEcg");
    TCompressedEcgDisplay& page = *compressed().display;
    // This sets the page's selection and emits OnSelectBeat, as a pick on the page would. Every
    // listener reacts to the same signal.
    page.selectedBeatId = id;
    emit page.OnSelectBeat(&page);

    TLinearEcgDisplay& strip = *ecg().display;
    TBeat beat;
    ASSERT_TRUE(study->beats->getBeat(id, beat));
    EXPECT_EQ(strip.getSelectedBeatId(), id);
    // The strip's centre, start plus half its view time, must fall on channel 0's fiducial of the
    // picked beat within 1e-6 s.
    EXPECT_NEAR(strip.getStartTime() + 0.5 * strip.getViewTime(), beat.getChannelValue(0, TChannelMeasure::Fiducial), 1e-6);
    EXPECT_EQ(data().shownBeatId, id);
    const QStringList tree = treeTexts(*data().treeData);
    ASSERT_FALSE(tree.isEmpty());
    // The panel's first line names the beat's id, and its next line starts with the beat type.
    EXPECT_EQ(tree.first(), QStringLiteral("Latido  [id=%1]").arg(id));
    EXPECT_TRUE(tree.at(1).startsWith(QStringLiteral("Tipo= ")));

    // The pictures are taken with the page shown and again after it is hidden.
    testsupport::saveShot(*window, QStringLiteral("StudyWindow-CompressedECG"));
    window->hideView("compressedEcg");
    testsupport::saveShot(*window, QStringLiteral("StudyWindow-ECG"));
}

TEST_F(FramesTest, ThePanelShowsBeatZeroOnTheFirstSelection)
{
    // Id 0 is a real beat. The panel must show it rather than treat 0 as no selection.
    data().showBeat(0);
    EXPECT_EQ(treeTexts(*data().treeData).value(0), QStringLiteral("Latido  [id=0]"));
}

TEST_F(FramesTest, ClosingWithTheStripFocusedDrawsNothingOfTheClosedStudy)
{
    // Focus ends on the page, moved there from the strip. The only explicit check is that close
    // returns true; the window is then destroyed at once.
    window->activateWindow();
    ecg().display->setFocus();
    window->showView("compressedEcg");
    compressed().display->setFocus();
    EXPECT_TRUE(window->close());
    window.reset();
}

TEST_F(FramesTest, PopupEditsChangeTheStudyAndEveryViewFollows)
{
    const int id = findBeat(true);
    ASSERT_GE(id, 0);
    TFrameECG& f = ecg();
    f.showBeat(id);
    f.fillPopupMenu();
    // For a valid, classified beat, every edit is enabled except undelete.
    EXPECT_TRUE(f.miReclassifyClass->menuAction()->isEnabled());
    EXPECT_TRUE(f.miReclassifyBeat->menuAction()->isEnabled());
    EXPECT_TRUE(f.miDelete->isEnabled());
    EXPECT_FALSE(f.miUndelete->isEnabled());
    // The label list: the five basic labels first, each item knows its place.
    ASSERT_GE(f.miReclassifyBeat->actions().size(), 5);
    // The item at index 1 is labelled V and carries 1 as its data, so each item's data is its own
    // index.
    EXPECT_EQ(f.miReclassifyBeat->actions().at(1)->text(), QStringLiteral("V"));
    EXPECT_EQ(f.miReclassifyBeat->actions().at(1)->data().toInt(), 1);

    {
        // The pop-up as the user sees it, over the window.
        f.popupMenu->popup(f.display->mapToGlobal(QPoint(300, 40)));
        // The result is not checked. The picture is taken whether or not the menu showed in time.
        waitFor([&] { return f.popupMenu->isVisible(); });
        // The window's grab holds only the window, so the open pop-up is grabbed on its own. It is
        // painted at its global position mapped into window coordinates.
        QImage shot = window->grab().toImage();
        QPainter p(&shot);
        p.drawPixmap(window->mapFromGlobal(f.popupMenu->pos()), f.popupMenu->grab());
        p.end();
        testsupport::saveShot(shot, QStringLiteral("StudyWindow-BeatPopup"));
        f.popupMenu->hide();
    }

    // The draw count is kept to prove that the delete made the strip redraw.
    const int stripDraws = f.display->drawCount();
    // resultsCurrent is set true, so its change to false shows that the delete marks results as
    // stale.
    study->resultsCurrent = true;
    TBeat beat;
    ASSERT_TRUE(study->beats->getBeat(id, beat));
    const int classBefore = beat.classId;
    // Deleting marks the beat invalid, clears resultsCurrent, redraws the strip and refreshes the
    // panel to show a false beat.
    f.miDelete->trigger();
    ASSERT_TRUE(study->beats->getBeat(id, beat));
    EXPECT_FALSE(beat.valid);
    EXPECT_FALSE(study->resultsCurrent);
    EXPECT_GT(f.display->drawCount(), stripDraws);
    EXPECT_TRUE(treeTexts(*data().treeData).contains(QStringLiteral("Falso latido")));

    // For a deleted beat only undelete is offered.
    f.fillPopupMenu();
    EXPECT_FALSE(f.miReclassifyClass->menuAction()->isEnabled());
    EXPECT_FALSE(f.miReclassifyBeat->menuAction()->isEnabled());
    EXPECT_FALSE(f.miDelete->isEnabled());
    EXPECT_TRUE(f.miUndelete->isEnabled());
    f.miUndelete->trigger();
    ASSERT_TRUE(study->beats->getBeat(id, beat));
    EXPECT_TRUE(beat.valid);

    // Undone at once, the beat is back in its class.
    EXPECT_EQ(beat.classId, classBefore);
    f.fillPopupMenu();
    EXPECT_TRUE(f.miReclassifyClass->menuAction()->isEnabled());
    EXPECT_TRUE(f.miReclassifyBeat->menuAction()->isEnabled());
    // Index 1 is the V item, so the beat moves to a class whose label is V, and the panel follows.
    f.miReclassifyBeat->actions().at(1)->trigger();
    ASSERT_TRUE(study->beats->getBeat(id, beat));
    ASSERT_GT(beat.classId, 0);
    EXPECT_EQ(study->classification->getClass(beat.classId)->label, "V");
    EXPECT_TRUE(treeTexts(*data().treeData).contains(QStringLiteral("Tipo= V")));

    // The whole class to S.
    f.fillPopupMenu();
    const int classId = beat.classId;
    // In the class submenu, index 3 relabels the beat's whole class as S.
    f.miReclassifyClass->actions().at(3)->trigger();
    EXPECT_EQ(study->classification->getClass(classId)->label, "S");
}

TEST_F(FramesTest, NoSelectedBeatOffersNoEdit)
{
    TFrameECG& f = ecg();
    // With -1 selected, every edit, undelete included, is disabled.
    f.display->setSelectedBeatId(-1);
    f.fillPopupMenu();
    for (QAction* a : {f.miReclassifyClass->menuAction(), f.miReclassifyBeat->menuAction(), f.miDelete, f.miUndelete})
        EXPECT_FALSE(a->isEnabled());
}

TEST_F(FramesTest, StripToolBar)
{
    TFrameECG& f = ecg();
    TLinearEcgDisplay& strip = *f.display;
    const double scale = strip.getHeightUnit();
    // Setting the text is enough for a value to apply. Zero, negative and non-numeric scales leave
    // the height unit as it was.
    for (const char* ignored : {"0", "-1", "abc"}) {
        f.edScale->setText(QString::fromLatin1(ignored));
        EXPECT_EQ(strip.getHeightUnit(), scale) << ignored;
    }
    f.edScale->setText(QStringLiteral("0.5"));
    EXPECT_EQ(strip.getHeightUnit(), 0.5);

    TSignal* raw = strip.getSignal();
    // A start of 600 s is set first, to prove that switching to the filtered signal keeps the
    // strip's position.
    strip.setStartTime(600);
    f.checkFilteredECG->setChecked(true);
    EXPECT_NE(strip.getSignal(), raw);
    EXPECT_TRUE(f.ecgFiltered());
    EXPECT_EQ(strip.getStartTime(), 600);
    f.checkFilteredECG->setChecked(false);
    EXPECT_EQ(strip.getSignal(), raw);

    // Each trigger toggles both channel 1's visibility and its action's check mark.
    f.channels->actions[1]->trigger();
    EXPECT_FALSE(strip.getVisibleChannel(1));
    EXPECT_FALSE(f.channels->actions[1]->isChecked());
    f.channels->actions[1]->trigger();
    EXPECT_TRUE(strip.getVisibleChannel(1));
    EXPECT_TRUE(f.channels->actions[1]->isChecked());
}

TEST_F(FramesTest, StripAndPageJumpToATypedTime)
{
    ScriptedMessages messages;
    // The recording starts at 10:30.
    ecg().jumpToTime->edJumpToTime->setText(QStringLiteral("11:00"));
    // QLineEdit::setText clears the modified flag, so it is set again to make the text count as
    // typed.
    ecg().jumpToTime->edJumpToTime->setModified(true);
    ecg().jumpToTime->btJumpToTime->click();
    // The recording starts at 10:30, so 11:00 is 30 minutes in: 30 × 60 = 1800 s.
    EXPECT_EQ(ecg().display->getStartTime(), 1800);

    compressed().jumpToTime->edJumpToTime->setText(QStringLiteral("25:00"));
    compressed().jumpToTime->edJumpToTime->setModified(true);
    // The start is set to 60 s beforehand, so an invalid 25:00 is seen to leave it there. Exactly
    // one message is shown.
    compressed().display->setStartTime(60);
    compressed().jumpToTime->btJumpToTime->click();
    EXPECT_EQ(compressed().display->startTime, 60);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"La hora ingresada no es válida"}));
}

TEST_F(FramesTest, ATimeTypedAfterAClickAnywhereInTheFieldStartsAtItsFirstDigit)
{
    ScriptedMessages messages;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit* edit = ecg().jumpToTime->edJumpToTime;
    // The recording starts at 10:30; the click lands right of the last digit.
    const QPoint end(edit->width() - 3, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, end);
    QTest::keyClicks(edit, "1100");
    EXPECT_EQ(edit->displayText(), "11:00");
    // Return jumps as the button does: 10:30 to 11:00 is 1800 s.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ecg().display->getStartTime(), 1800);
    // Entered again: the time shown is replaced, whatever the click.
    ecg().display->setFocus();
    // Focus is first moved away, so clicking the field again replaces the whole shown time, even
    // when the click lands mid-text.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    QTest::keyClicks(edit, "1145");
    EXPECT_EQ(edit->displayText(), "11:45");
    // Neither entry raised a message.
    EXPECT_TRUE(messages.texts.empty());
}

TEST(FrameJump, ADayOnInATwoDayRecording)
{
    testApp();
    ScopedTypeLabels labels;
    // Two days at 10 Hz, starting 09:30.
    MemorySignal signal(1, 10, 48 * 36000);
    const double start = holter::encodeDateTime(2009, 6, 16, 9, 30, 0);
    // The frames are built standalone, with no window and no study. Both share one signal and one
    // start.
    TFrameECG strip(nullptr, TECGFilterSettings{}, {});
    TFrameCompressedECG page(nullptr, {});
    strip.display->setSignal(&signal);
    strip.display->setSignalStart(start);
    page.display->setSignal(&signal);
    page.display->setSignalStart(start);
    // Target pairs each jump control with a way to read its display's start: a getter on the
    // strip, a field on the page.
    struct Target {
        holter::TJumpToTime* jump;
        std::function<double()> startTime;
    };
    for (const Target& t : {Target{strip.jumpToTime, [&] { return strip.display->getStartTime(); }},
                            Target{page.jumpToTime, [&] { return page.display->startTime; }}}) {
        t.jump->edJumpToTime->setText(QStringLiteral("10:00"));
        t.jump->edJumpToTime->setModified(true);
        // Repeated jumps to the same clock time step through the days. 10:00 is 1800 s in, and the
        // next day's 10:00 is 88200 s. The day after would be 174600 s, beyond the 172800 s
        // recording, so the third jump wraps to the first.
        t.jump->jump();
        EXPECT_EQ(t.startTime(), 1800);
        t.jump->jump();
        EXPECT_EQ(t.startTime(), 1800 + 86400);
        t.jump->jump(); // no third day: back to the first
        EXPECT_EQ(t.startTime(), 1800);
    }
}

TEST_F(FramesTest, PageToolBar)
{
    TFrameCompressedECG& f = compressed();
    TCompressedEcgDisplay& page = *f.display;
    // Choosing texts in the combos applies them to the page's line count and seconds per line.
    f.cbLines->setCurrentText(QStringLiteral("6"));
    f.cbSecsLine->setCurrentText(QStringLiteral("30"));
    EXPECT_EQ(page.lineCount, 6);
    EXPECT_EQ(page.lineLength, 30);

    // A typed factor of 3 applies to all three channels. Typed 10, 0 or x leave it as it was.
    f.cbHeightFactor->setEditText(QStringLiteral("3"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.getChannelHeight(i), 3.0);
    for (const char* ignored : {"10", "0", "x"}) {
        f.cbHeightFactor->setEditText(QString::fromLatin1(ignored));
        EXPECT_EQ(page.getChannelHeight(0), 3.0) << ignored;
    }
    // Item 0 of the height list is 0.5, and it applies to channel 2 as well.
    f.cbHeightFactor->setCurrentIndex(0); // "0.5" picked
    EXPECT_EQ(page.getChannelHeight(2), 0.5);
}

// The bars show the values in force from the start, in the locale's
// decimals, and read a scale typed with the locale's comma.
TEST(FrameBars, ShowTheValuesInForce)
{
    testApp();
    // The default locale is saved and set to Brazilian Portuguese. The frames live in the inner
    // block, so they are destroyed before the locale is restored.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    {
        TFrameECG strip(nullptr, TECGFilterSettings{}, {});
        TFrameCompressedECG page(nullptr, {});
        // The values show with a comma decimal: 1,0 and 2,0.
        EXPECT_EQ(strip.edScale->text(), QStringLiteral("1,0"));
        EXPECT_EQ(page.cbLines->currentText(), QStringLiteral("10"));
        EXPECT_EQ(page.cbSecsLine->currentText(), QStringLiteral("10"));
        EXPECT_EQ(page.cbHeightFactor->currentText(), QStringLiteral("2,0"));
        // Shown, not applied: the page keeps its own values.
        EXPECT_EQ(page.display->lineCount, 10);
        EXPECT_EQ(page.display->getChannelHeight(0), 2.0);
        // A comma-decimal scale is read in the current locale, giving 0.5.
        strip.edScale->setText(QStringLiteral("0,5"));
        EXPECT_EQ(strip.display->getHeightUnit(), 0.5);
    }
    QLocale::setDefault(previous);
}

// A strip that starts before the recording (its first beat centred) proposes
// the recording's start, which the editor then takes as it is.
TEST_F(FramesTest, TheStripProposesAnEventStartWithinTheRecording)
{
    ScriptedMessages messages;
    const int before = study->events->getCount();
    // The strip is put 4 s before the recording. The assertion confirms the display accepted a
    // negative start.
    ecg().display->setStartTime(-4.0);
    ASSERT_LT(ecg().display->getStartTime(), 0.0);
    ModalDriver driver;
    QString proposed;
    driver.then([&](QWidget& modal) {
        auto& editor = dynamic_cast<TFormEventEditor&>(modal);
        // The proposed start is read before accepting. If the accept is refused, reject closes the
        // editor so the driver cannot leave it open.
        proposed = editor.edStartTime->text();
        editor.accept();
        if (editor.isVisible())
            editor.reject();
    });
    ecg().btSaveEvent->click();
    // The proposed text is the recording's own start, formatted, and no message is raised.
    EXPECT_EQ(proposed, holter::formatEventDateTime(ecg().display->getSignalStart()));
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    ASSERT_EQ(study->events->getCount(), before + 1);
    // The stored event's start is relative to the recording, so the clamped start is 0.
    EXPECT_EQ(study->events->getEvent(before)->start, 0.0);
}

// A description shows whole where the list has room: the recorder's own
// text and a typed sentence, beside the other columns, whole too.
TEST_F(FramesTest, EventDescriptionsShowWholeWhereTheListHasRoom)
{
    window->showView("events");
    // Two events are added to the study's list with the same start and length: a short description
    // and a long sentence.
    for (const char* text : {"Evento informado por el paciente",
                             "Mareo y palpitaciones al subir la escalera, con sudoración fría"}) {
        THolterEvent* e = study->events->addEvent();
        e->start = 60;
        e->length = 10;
        e->setDescription(text);
    }
    events().refresh();
    QTreeWidget& list = *events().listEvents;
    // The test waits until the list's viewport is wider than 800 px, so the layout has settled
    // before texts are checked.
    ASSERT_TRUE(waitFor([&] { return list.viewport()->width() > 800; }));
    // cutTexts reports each clipped text in the events view, and each report fails the test.
    for (const std::string& cut : testsupport::cutTexts(events()))
        ADD_FAILURE() << cut;
    int columns = 0;
    // The column widths must add up to no more than the viewport's width.
    for (int c = 0; c < list.columnCount(); ++c)
        columns += list.columnWidth(c);
    EXPECT_LE(columns, list.viewport()->width()); // nothing beyond the list's right edge

    // Narrower, the descriptions keep their least width and the rest scrolls.
    window->resize(640, 760);
    waitFor([&] { return list.viewport()->width() < 600; });
    EXPECT_GE(list.columnWidth(1), 200);
}

// An event the disk refused is told as held by the open study and marked in
// the list; saved again once room is freed, it is stored once, and a close
// would have stored it too: from the strip and from the events view.
TEST_F(FramesTest, AnEventTheDiskRefusedIsToldAsHeldAndStoredOnce)
{
    struct Way {
        const char* name;
        std::function<void()> save;
    };
    // Both ways save an event through the same editor, answered by typeAndAccept.
    const Way ways[] = {
        {"strip", [this] { ecg().btSaveEvent->click(); }},
        {"events view", [this] { events().ActionNew->trigger(); }},
    };
    window->showView("events");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ScriptedMessages messages;
        ModalDriver driver;
        auto typeAndAccept = [](QWidget& modal) {
            auto& editor = dynamic_cast<TFormEventEditor&>(modal);
            editor.edDescription->setText(QStringLiteral("Palpitaciones"));
            editor.accept();
        };
        const int before = study->events->getCount();
        QTreeWidget& list = *events().listEvents;
        driver.then(typeAndAccept);
        // settle lets the driver see the reused editor close before the next save opens it.
        settle();
        {
            // Only the first save runs inside the limit. It is destroyed before the second save.
            FileSizeLimit full(16);
            way.save();
        }
        // One message names the failure to save, the file write that failed, and that the event
        // stays in the open study.
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("No se pudo guardar el evento del estudio"), std::string::npos)
            << messages.texts[0];
        EXPECT_NE(messages.texts[0].find(": no se pudo escribir el archivo"), std::string::npos) << messages.texts[0];
        EXPECT_NE(messages.texts[0].find("El evento queda en el estudio abierto"), std::string::npos)
            << messages.texts[0];
        ASSERT_EQ(list.topLevelItemCount(), before + 1);
        // Rows are numbered from 1. The held event carries the unsaved mark, and the rows before
        // it carry none.
        EXPECT_EQ(list.topLevelItem(before)->text(0), QString::number(before + 1) + QStringLiteral(" (sin guardar)"));
        EXPECT_EQ(list.topLevelItem(before)->text(1), QStringLiteral("Palpitaciones"));
        for (int row = 0; row < before; ++row)
            EXPECT_EQ(list.topLevelItem(row)->text(0), QString::number(row + 1));

        driver.then(typeAndAccept);
        settle();
        // The second save runs without the limit. No new message is raised, the event count stays
        // at before+1, and the mark clears.
        way.save();
        EXPECT_EQ(messages.texts.size(), 1u);
        ASSERT_EQ(study->events->getCount(), before + 1);
        ASSERT_EQ(list.topLevelItemCount(), before + 1);
        EXPECT_EQ(list.topLevelItem(before)->text(0), QString::number(before + 1));
        // Zero pending means both queued editor handlers were used.
        EXPECT_EQ(driver.pending(), 0u);

        // Reopening reads the events from disk, so this checks what was stored. The loop's second
        // pass counts the first pass's event in before.
        closeWindow();
        openWindow();
        window->showView("events");
        ASSERT_EQ(study->events->getCount(), before + 1);
        EXPECT_EQ(study->events->getEvent(before)->description, "Palpitaciones");
    }
}

// An edit the disk refused is marked as the new event is; a deletion is told
// as held, its event gone from the list; the close stores both.
TEST_F(FramesTest, AnEditOrDeletionTheDiskRefusedIsToldAsHeld)
{
    ScriptedMessages messages;
    window->showView("events");
    for (const char* text : {"Mareo", "Dolor"}) {
        THolterEvent* e = study->events->addEvent();
        e->start = 60;
        e->length = 10;
        e->setDescription(text);
    }
    // The two events are saved first, so only the later edit and delete meet the limit.
    study->events->save();
    events().refresh();
    const int count = study->events->getCount();
    QTreeWidget& list = *events().listEvents;
    ModalDriver driver;
    driver.then([](QWidget& modal) {
        auto& editor = dynamic_cast<TFormEventEditor&>(modal);
        editor.edDescription->setText(QStringLiteral("Mareo fuerte"));
        editor.accept();
    });
    // count-2 is the first of the two added events. The edit under the limit leaves that row
    // marked unsaved and the last row unmarked.
    list.setCurrentItem(list.topLevelItem(count - 2));
    settle();
    {
        FileSizeLimit full(16);
        events().ActionEdit->trigger();
    }
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("El evento queda en el estudio abierto"), std::string::npos)
        << messages.texts[0];
    EXPECT_EQ(list.topLevelItem(count - 2)->text(0), QString::number(count - 1) + QStringLiteral(" (sin guardar)"));
    EXPECT_EQ(list.topLevelItem(count - 1)->text(0), QString::number(count));

    list.setCurrentItem(list.topLevelItem(count - 1));
    // A Yes is queued for the delete question. The texts are then the edit refusal, the question
    // and the delete refusal, three in all.
    messages.answers.push_back(holter::IUserMessages::Yes);
    {
        FileSizeLimit full(16);
        events().ActionDelete->trigger();
    }
    ASSERT_EQ(messages.texts.size(), 3u); // the question, then the refusal
    EXPECT_NE(messages.texts[2].find("No se pudo guardar la eliminación del evento del estudio"), std::string::npos)
        << messages.texts[2];
    // The deleted event leaves the list even though its save failed.
    ASSERT_EQ(list.topLevelItemCount(), count - 1);

    // After reopening, the deletion and the edited description are both found on disk.
    closeWindow();
    openWindow();
    ASSERT_EQ(study->events->getCount(), count - 1);
    EXPECT_EQ(study->events->getEvent(count - 2)->description, "Mareo fuerte");
}

// A study whose recording format is in doubt once took events: the list
// changed and its file was written. Every way to an event is now refused
// with the doubt's text before the editor opens, the study's events and
// their file as they were.
TEST_F(FramesTest, EveryEventIsRefusedWhileTheFormatIsInDoubt)
{
    window->showView("events");
    THolterEvent* e = study->events->addEvent();
    e->start = 60;
    e->length = 10;
    e->setDescription("Mareo");
    // The event is saved before the doubt is recorded. The file's bytes are read afterwards, to
    // compare against after each attempt.
    study->events->save();
    events().refresh();
    StudyFileNotice doubt;
    // The notice is IndexCorrected with formatInDoubt set, pushed onto the study's damagedFiles.
    doubt.what = StudyFileNotice::IndexCorrected;
    doubt.formatInDoubt = true;
    study->damagedFiles.push_back(doubt);
    const std::filesystem::path file = db->studyFilePath(study->id, ".events");
    const std::string stored = readBytes(file);
    const int count = study->events->getCount();
    QTreeWidget& list = *events().listEvents;
    // All four ways to change an event are tried: save from the strip, and new, edit and delete
    // from the events view.
    const std::function<void()> ways[] = {
        [this] { ecg().btSaveEvent->click(); },
        [this] { events().ActionNew->trigger(); },
        [this] { events().ActionEdit->trigger(); },
        [this] { events().ActionDelete->trigger(); },
    };
    for (const auto& way : ways) {
        ScriptedMessages messages;
        // Each way gets its own ScriptedMessages and ModalDriver, so pending and texts start fresh
        // per way. The Yes covers the delete question.
        messages.answers.push_back(holter::IUserMessages::Yes);
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto& editor = dynamic_cast<TFormEventEditor&>(modal);
            editor.edDescription->setText(QStringLiteral("Dolor"));
            editor.accept();
        });
        list.setCurrentItem(list.topLevelItem(0));
        settle();
        way();
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_TRUE(messages.texts.back().starts_with("No se puede corregir el estudio")) << messages.texts.back();
        // One handler still pending means the editor never opened.
        EXPECT_EQ(driver.pending(), 1u) << "the editor opened";
        EXPECT_EQ(study->events->getCount(), count);
        EXPECT_EQ(study->events->getEvent(0)->description, "Mareo");
        // Each attempt leaves the event count, the first description and the file's bytes
        // unchanged.
        EXPECT_TRUE(readBytes(file) == stored);
    }
    // The notice is removed at the end, so the window's teardown sees the study without it.
    study->damagedFiles.pop_back();
}

TEST_F(FramesTest, EventsAddedEditedAndDeletedAreKeptOnDisk)
{
    ScriptedMessages messages;
    window->showView("events");
    const int before = study->events->getCount();
    ModalDriver driver;
    // From the strip: one hour in, what it shows proposed.
    ecg().display->setStartTime(3600);
    // The view time is truncated to whole seconds. That is the length the editor proposes and
    // stores.
    const int viewSeconds = static_cast<int>(ecg().display->getViewTime());
    driver.then([&](QWidget& modal) {
        auto& editor = dynamic_cast<TFormEventEditor&>(modal);
        EXPECT_EQ(editor.edLength->text(), QString::number(viewSeconds));
        // Include in report is proposed checked. It is unchecked here, so inReport is stored
        // false.
        EXPECT_TRUE(editor.checkReport->isChecked());
        editor.edDescription->setText(QStringLiteral("Palpitaciones"));
        editor.checkReport->setChecked(false);
        testsupport::saveShot(editor, QStringLiteral("FormEventEditor"));
        editor.accept();
    });
    ecg().btSaveEvent->click();
    ASSERT_EQ(study->events->getCount(), before + 1);
    const THolterEvent* added = study->events->getEvent(before);
    EXPECT_EQ(added->start, 3600.0);
    EXPECT_EQ(added->length, viewSeconds);
    EXPECT_FALSE(added->inReport);
    ASSERT_EQ(events().listEvents->topLevelItemCount(), before + 1);
    EXPECT_EQ(events().listEvents->topLevelItem(before)->text(1), QStringLiteral("Palpitaciones"));
    // The start shows whole, four-digit year and seconds included.
    QTreeWidget& list = *events().listEvents;
    // The start column shows the full date and is at least as wide as its contents' size hint.
    EXPECT_TRUE(list.topLevelItem(before)->text(2).contains(QStringLiteral("2009")))
        << list.topLevelItem(before)->text(2).toStdString();
    EXPECT_GE(list.columnWidth(2), static_cast<QAbstractItemView&>(list).sizeHintForColumn(2));

    // From the view: the recording start and 10 s proposed; a bad length is
    // refused first, and a description longer than the file keeps is cut.
    driver.then([&](QWidget& modal) {
        auto& editor = dynamic_cast<TFormEventEditor&>(modal);
        EXPECT_EQ(editor.edLength->text(), QStringLiteral("10"));
        // 2.5 is refused with a message and the editor stays open. The second accept then takes 20
        // s.
        editor.edLength->setText(QStringLiteral("2.5"));
        editor.accept();
        EXPECT_TRUE(editor.isVisible());
        editor.edLength->setText(QStringLiteral("20"));
        // 300 characters are typed and 255 are stored.
        editor.edDescription->setText(QString(300, QLatin1Char('x')));
        editor.accept();
    });
    settle();
    events().ActionNew->trigger();
    ASSERT_EQ(study->events->getCount(), before + 2);
    EXPECT_EQ(study->events->getEvent(before + 1)->start, 0.0);
    EXPECT_EQ(study->events->getEvent(before + 1)->length, 20.0);
    EXPECT_EQ(study->events->getEvent(before + 1)->description.size(), 255u);
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "La duración del evento debe ser una cantidad entera y positiva en segundos.");

    // Edit the first added one; choosing it centres the strip on it.
    events().listEvents->setCurrentItem(events().listEvents->topLevelItem(before));
    EXPECT_EQ(events().listEvents->indexOfTopLevelItem(events().listEvents->currentItem()), before);
    EXPECT_NEAR(ecg().display->getStartTime() + 0.5 * ecg().display->getViewTime(), 3600 + 0.5 * viewSeconds, 1e-6);
    driver.then([&](QWidget& modal) {
        auto& editor = dynamic_cast<TFormEventEditor&>(modal);
        EXPECT_EQ(editor.edDescription->text(), QStringLiteral("Palpitaciones"));
        editor.edDescription->setText(QStringLiteral("Mareo"));
        editor.accept();
    });
    settle();
    events().ActionEdit->trigger();
    EXPECT_EQ(study->events->getEvent(before)->description, "Mareo");
    testsupport::saveShot(*window, QStringLiteral("StudyWindow-Events"));

    // Delete the long one, after a Yes; declined first.
    events().listEvents->setCurrentItem(events().listEvents->topLevelItem(before + 1));
    // With no Yes queued, the first delete does not happen, and the count stays at before+2.
    events().ActionDelete->trigger();
    EXPECT_EQ(study->events->getCount(), before + 2);
    messages.answers.push_back(holter::IUserMessages::Yes);
    // The queued Yes confirms the second delete, removing the long event from the study and the
    // list.
    events().ActionDelete->trigger();
    EXPECT_EQ(study->events->getCount(), before + 1);
    EXPECT_EQ(events().listEvents->topLevelItemCount(), before + 1);
    // Zero pending means each of the three queued editor handlers ran.
    EXPECT_EQ(driver.pending(), 0u);

    // Reopening confirms that the add, the edit and the delete were all stored.
    closeWindow();
    openWindow();
    ASSERT_EQ(study->events->getCount(), before + 1);
    EXPECT_EQ(study->events->getEvent(before)->description, "Mareo");
    EXPECT_EQ(study->events->getEvent(before)->start, 3600.0);
    EXPECT_EQ(events().listEvents->topLevelItemCount(), before + 1);
}
