/*
 * Checks the arrhythmia view's text helpers: the caption of each event row by event code, the node
 * captions that read limits and event counts from a study's pause and arrhythmia analyses, and the
 * removal of a pause. The second and third tests build a THolterStudy, register analyses by name
 * as pointers to local objects, and fill their event lists through eventsOf before asking for
 * captions or removing. A study with no analyses still gets captions, with the default limits and
 * no events.
 */
#include "views/arrhythmiaEvents.h"

#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/result.h"
#include "model/holterStudy.h"

#include <gtest/gtest.h>

using namespace holter;

namespace {

// Fills the event through TEvent::set with time in seconds after the recording start, then
// duration, then value.
TEvent event(double time, double duration, double value)
{
    TEvent e;
    e.set(time, duration, value);
    return e;
}

// The named result is cast to TEventList and dereferenced without a check, so the name must denote
// an event-list result of that analysis.
TEventList& eventsOf(THolterAnalysis& a, const char* name) { return *dynamic_cast<TEventList*>(a.getResult(name)); }

} // namespace

TEST(ArrhythmiaEvents, RowCaptionsByKind)
{
    // start is a fraction of a day, so 10/24 is 10:00:00; at is seconds after it: 15 × 60 + 32 =
    // 932 s gives 10:15:32.
    const double start = 10.0 / 24.0; // 10:00:00
    const double at = 15 * 60 + 32;   // 10:15:32
    struct Case {
        int code;
        TEvent e;
        const char* caption;
    } cases[] = {
        {0, event(at, 1.2, 0), "10:15:32"},
        {1, event(at, 3.0, 5), "10:15:32  (5 latidos)"},
        {2, event(at, 95, 0), "10:15:32  (1:35 min.)"},
        {3, event(at, 60, 0), "10:15:32  (1:00 min.)"},
        {3, event(at, 59.96, 0), "10:15:32  (60.0 seg.)"},
        {2, event(at, 3725.9, 0), "10:15:32  (1:02:05)"},
        {2, event(at, 25 * 3600.0, 0), "10:15:32  (25:00:00)"},
        {6, event(at, 2.46, 2.46), "10:15:32  (2.5 seg.)"},
        {7, event(at, 35, 48.4), "10:15:32  (48 bpm / 35.0 seg.)"},
        {8, event(at, 4000, 131.5), "10:15:32  (132 bpm / 1:06:40)"},
        {8, event(at, 125, 130), "10:15:32  (130 bpm / 2:05 min.)"},
        // The clock wraps at midnight.
        {0, event(14 * 3600 + 5, 1, 0), "00:00:05"},
    };
    // The choice between seconds and minutes follows the raw duration: 59.96 s shows as "60.0
    // seg." while 60 s shows "1:00 min.". 14 h 5 s after 10:00 is 24:00:05, which shows as
    // 00:00:05.
    for (const Case& c : cases)
        EXPECT_EQ(arrhythmiaRowCaption(c.code, c.e, start).toStdString(), c.caption) << c.caption;
}

TEST(ArrhythmiaEvents, CaptionsReadTheLimitsAndCountsAndMissingAnalysesCountNothing)
{
    THolterStudy study;
    TPauseAnalysis pause(2.0);
    TArrhythmiaAnalysis arrhythmia(48, 135);
    study.addAnalysis(TPauseAnalysis::NAME, &pause);
    study.addAnalysis(TArrhythmiaAnalysis::NAME, &arrhythmia);
    // Two pauses give the plural "(2 eventos)"; the single tachycardia event gives the singular
    // "(1 evento)".
    eventsOf(pause, TPauseAnalysis::PAUSE_EVENTS).append(10, 2.5, 2.5);
    eventsOf(pause, TPauseAnalysis::PAUSE_EVENTS).append(20, 3.0, 3.0);
    eventsOf(arrhythmia, TArrhythmiaAnalysis::TACHY_EVENTS).append(30, 40, 140);

    EXPECT_EQ(arrhythmiaNodeCaption(study, 0).toStdString(), "Eventos ventriculares");
    EXPECT_EQ(arrhythmiaNodeCaption(study, 1).toStdString(), "Pares ventriculares  (no se registraron eventos)");
    EXPECT_EQ(arrhythmiaNodeCaption(study, 8).toStdString(), "Pausas RR > 2.0 seg.  (2 eventos)");
    EXPECT_EQ(arrhythmiaNodeCaption(study, 9).toStdString(), "Bradicardia < 48 bpm  (no se registraron eventos)");
    EXPECT_EQ(arrhythmiaNodeCaption(study, 10).toStdString(), "Taquicardia > 135 bpm  (1 evento)");
    // Node 0 is a heading with no event list of its own, and -1 is not a node, so both give
    // nullptr.
    EXPECT_EQ(arrhythmiaEvents(study, 0), nullptr);
    EXPECT_EQ(arrhythmiaEvents(study, -1), nullptr);

    THolterStudy bare;
    // Without analyses the captions show the limits 2.0 s, 60 bpm and 120 bpm, and removePause has
    // nothing to remove.
    EXPECT_EQ(arrhythmiaNodeCaption(bare, 8).toStdString(), "Pausas RR > 2.0 seg.  (no se registraron eventos)");
    EXPECT_EQ(arrhythmiaNodeCaption(bare, 9).toStdString(), "Bradicardia < 60 bpm  (no se registraron eventos)");
    EXPECT_EQ(arrhythmiaNodeCaption(bare, 10).toStdString(), "Taquicardia > 120 bpm  (no se registraron eventos)");
    EXPECT_FALSE(removePause(bare, 0));
}

TEST(ArrhythmiaEvents, APauseIsRemovedOnlyWhereTheRunListedIt)
{
    THolterStudy study;
    TPauseAnalysis pause(2.0);
    study.addAnalysis(TPauseAnalysis::NAME, &pause);
    // Events that no run of the analysis listed are not its to remove.
    eventsOf(pause, TPauseAnalysis::PAUSE_EVENTS).append(10.0, 2.5, 2.5);
    // The event was appended by hand, not listed by a run of the analysis, so it is refused and
    // the list keeps its one event.
    EXPECT_FALSE(removePause(study, 0));
    EXPECT_EQ(eventsOf(pause, TPauseAnalysis::PAUSE_EVENTS).events.size(), 1u);
    // The study holds a pointer to the local pause; clearing the list leaves it with no reference
    // when the locals are destroyed.
    study.analyses.clear();
}
