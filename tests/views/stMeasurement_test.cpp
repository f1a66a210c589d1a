#include "views/stMeasurement.h"

#include "support/memoryBeatList.h"
#include "support/memorySignal.h"
#include "views/beatAverager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TBeat beatAt(TSignal* s, double t)
{
    TBeat b(0, s);
    b.time = t;
    b.duration = 0.8;
    b.setGlobalValue(TGlobalMeasure::RR, 0.8);
    b.setGlobalValue(TGlobalMeasure::MeanRR, 0.8);
    for (int c = 0; c < s->channelCount; ++c) {
        b.setChannelValue(c, TChannelMeasure::Fiducial, t);
        b.setChannelValue(c, TChannelMeasure::StLevel, 99);
        b.setChannelValue(c, TChannelMeasure::StSlope, 5);
    }
    b.classId = 1;
    return b;
}

// Every beat's window holds a[i] = i - 74 on channel 0 (the reference at
// its sample 74), and twice that on channel 1: averages keep the shape.
struct Fixture {
    Fixture(int beatCount)
    {
        signal = std::make_unique<MemorySignal>(2, 250, 4096 * 16);
        for (int k = 0; k < beatCount; ++k) {
            const double t = 1.0 + k * 0.8;
            const TBeat b = beatAt(signal.get(), t);
            beats.addBeat(b);
            const int s0 = static_cast<int>((t - 0.3) * 250);
            for (int i = 0; i < 199; ++i) {
                signal->values[0][s0 + i] = static_cast<int8_t>((i - 74) / 2);
                signal->values[1][s0 + i] = static_cast<int8_t>(i - 74);
            }
        }
        averager = std::make_unique<TBeatAverager>(signal.get(), &beats);
    }
    std::unique_ptr<MemorySignal> signal;
    MemoryBeatList beats;
    std::unique_ptr<TBeatAverager> averager;
};

} // namespace

TEST(STMeasurement, CalipersStartAtTheirTimesAndStopAtTheEndsOfTheAverage)
{
    MemorySignal s(3, 250, 4096);
    const holter::STCaliperSet k = holter::defaultSTCalipers(s);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(74 + k[c].iso, 62);
        EXPECT_EQ(74 + k[c].j, 84);
        EXPECT_EQ(74 + k[c].st, 104);
    }
    EXPECT_EQ(k[3].st, 0); // a channel the signal lacks
    int offset = 123;
    holter::moveSTCaliper(offset, +1, 74, 199);
    EXPECT_EQ(offset, 124);
    holter::moveSTCaliper(offset, +1, 74, 199);
    EXPECT_EQ(offset, 124); // index 198 is the last
    offset = -74;
    holter::moveSTCaliper(offset, -1, 74, 199);
    EXPECT_EQ(offset, -74);
}

TEST(STMeasurement, LevelAtJOrStAgainstIsoAndTheSlopeSign)
{
    Fixture f(1);
    TBeat b;
    ASSERT_TRUE(f.beats.getBeat(0, b));
    ASSERT_TRUE(f.averager->addBeat(b));
    const Vector a = f.averager->getAverage(1);
    holter::STCaliperSet k = holter::defaultSTCalipers(*f.signal);

    holter::measureBeatST(b, *f.averager, k, false);
    EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::StLevel), a.data[104] - a.data[62]);
    EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::StSlope), 1.0);
    holter::measureBeatST(b, *f.averager, k, true);
    EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::StLevel), a.data[84] - a.data[62]);

    // J at or past ST on channel 1: its slope keeps its value, channel 0 goes on.
    k[1].j = k[1].st;
    b.setChannelValue(1, TChannelMeasure::StSlope, 5);
    b.setChannelValue(0, TChannelMeasure::StSlope, 5);
    holter::measureBeatST(b, *f.averager, k, false);
    EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::StSlope), 5.0);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StSlope), 1.0);
    // Offsets far outside read the ends of the average.
    k[1] = {-500, 0, 500};
    holter::measureBeatST(b, *f.averager, k, false);
    EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::StLevel), a.data[198] - a.data[0]);
}

TEST(STMeasurement, ARunWritesEveryValidBeatAndPassesDeletedOnesBy)
{
    Fixture f(40);
    f.beats.markDeleted(7);
    holter::TSTMeasurementRun run(*f.averager, f.beats, nullptr);
    const holter::STCaliperSet k = holter::defaultSTCalipers(*f.signal);
    f.averager->addBeat(beatAt(f.signal.get(), 1.0)); // a preview, dropped by start
    run.start();
    EXPECT_EQ(f.averager->count, 0);
    EXPECT_TRUE(run.step(5, k, false)); // beat 0 is a multiple of 10
    EXPECT_EQ(run.progress(), 5 * 100 / 40);
    TBeat b;
    f.beats.getBeat(4, b);
    EXPECT_NE(b.getChannelValue(0, TChannelMeasure::StLevel), 99.0);
    f.beats.getBeat(5, b);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StLevel), 99.0); // not reached yet
    while (!run.finished())
        run.step(6, k, false);
    EXPECT_EQ(run.progress(), 100);
    for (int i = 0; i < 40; ++i) {
        f.beats.getBeat(i, b);
        EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StLevel) == 99.0, i == 7) << i;
    }
    EXPECT_EQ(f.averager->count, 39);

    MemoryBeatList empty;
    holter::TSTMeasurementRun none(*f.averager, empty, nullptr);
    none.start();
    EXPECT_TRUE(none.finished());
}

// Beats the averager refuses before it has taken any (a first beat without
// an RR, or a record of wide QRS throughout) have no average to be read on:
// they keep the levels and slopes they had, and count as not measured.
TEST(STMeasurement, BeatsBeforeAnyAverageKeepTheirLevels)
{
    struct Case {
        const char* name;
        int refusedFirst; // of 6 beats, the first ones with an RR the averager refuses
    };
    for (const Case& c : {Case{"first beat only", 1}, Case{"every beat", 6}}) {
        Fixture f(6);
        for (int i = 0; i < c.refusedFirst; ++i) {
            TBeat b;
            ASSERT_TRUE(f.beats.getBeat(i, b));
            b.setGlobalValue(TGlobalMeasure::RR, 0.0);
            f.beats.updateBeat(b);
        }
        holter::TSTMeasurementRun run(*f.averager, f.beats, nullptr);
        run.start();
        while (!run.finished())
            run.step(4, holter::defaultSTCalipers(*f.signal), false);
        for (int i = 0; i < 6; ++i) {
            TBeat b;
            f.beats.getBeat(i, b);
            const bool untouched = i < c.refusedFirst;
            EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::StLevel) == 99.0, untouched) << c.name << " " << i;
            EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::StSlope) == 5.0, untouched) << c.name << " " << i;
        }
        EXPECT_EQ(run.measured(), 6 - c.refusedFirst) << c.name;
    }
}
