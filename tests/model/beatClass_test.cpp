#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/rawFileBeatList.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <climits>

#include <vector>

namespace {

struct ClassFixture : ::testing::Test {
    TempDir dir;
    MemorySignal signal{2, 250, 3 * 4096};
    TRawFileBeatList beats{&signal, (dir.path() / "1.beats").string(), 1};

    void SetUp() override
    {
        TBeatClassification::clearBasicTypeLabels();
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < signal.values[c].size(); ++i)
                signal.values[c][i] = static_cast<int8_t>((i * (c + 3)) % 97 - 48);
    }
    void TearDown() override { TBeatClassification::clearBasicTypeLabels(); }

    int addBeat(double t, double rr, double meanRR, int polarity, double qrsWidth = -1)
    {
        TBeat b(0, &signal);
        b.time = t - 0.05;
        b.duration = 0.3;
        b.setGlobalValue(TGlobalMeasure::RR, rr);
        b.setGlobalValue(TGlobalMeasure::MeanRR, meanRR);
        for (int c = 0; c < 2; ++c) {
            b.setChannelValue(c, TChannelMeasure::Fiducial, t + 0.004 * c);
            b.setChannelValue(c, TChannelMeasure::QrsPolarity, polarity);
            if (qrsWidth > 0)
                b.setChannelValue(c, TChannelMeasure::QrsWidth, qrsWidth);
        }
        return beats.addBeat(b);
    }

    struct Sums {
        std::vector<double> templates[2];
        double rr, rrDev, qrs[2], polarity[2];
        std::vector<int> indices;
    };
    static Sums sums(const TBeatClass& cls)
    {
        Sums s;
        for (int c = 0; c < 2; ++c) {
            s.templates[c].resize(static_cast<size_t>(cls.getTemplateLength()));
            cls.getTemplateSum(c, s.templates[c].data());
            s.qrs[c] = cls.getQRSWidthSum(c);
            s.polarity[c] = cls.getPolaritySum(c);
        }
        s.rr = cls.getRRSum();
        s.rrDev = cls.getRRDeviationSum();
        s.indices = cls.beatIndices;
        return s;
    }
    static void expectNear(const Sums& a, const Sums& b)
    {
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(a.templates[c].size(), b.templates[c].size());
            for (size_t i = 0; i < a.templates[c].size(); ++i)
                EXPECT_NEAR(a.templates[c][i], b.templates[c][i], 1e-12);
            EXPECT_NEAR(a.qrs[c], b.qrs[c], 1e-12);
            EXPECT_EQ(a.polarity[c], b.polarity[c]);
        }
        EXPECT_NEAR(a.rr, b.rr, 1e-12);
        EXPECT_NEAR(a.rrDev, b.rrDev, 1e-12);
        EXPECT_EQ(a.indices, b.indices);
    }
};

} // namespace

TEST_F(ClassFixture, NewClassAndTypes)
{
    TBeatClass cls(4, &signal, &beats);
    EXPECT_EQ(cls.templateLength, 125);
    EXPECT_EQ(cls.typeCode, -1);
    EXPECT_EQ(cls.label, "");
    const Vector t = cls.getTemplate(1);
    ASSERT_EQ(t.size, 125);
    for (int i = 0; i < t.size; ++i)
        EXPECT_EQ(t.data[i], 0.0);
    EXPECT_EQ(cls.getMeanRR(), 0.0);
    EXPECT_EQ(cls.getMeanQRSWidth(0), 0.0);
    EXPECT_EQ(cls.getPolarity(0), 0);

    cls.setType(1, nullptr);
    EXPECT_EQ(cls.label, "V");
    cls.setType(1, "");
    EXPECT_EQ(cls.label, "V");
    cls.setType(1, "x");
    EXPECT_EQ(cls.label, "V/x");
    EXPECT_EQ(cls.subtype, "x");
    // Token, slash and subtype must fit the class file's label field.
    cls.setType(0, std::string(70, 'w').c_str());
    EXPECT_EQ(cls.subtype.size(), 60u);
}

TEST_F(ClassFixture, SegmentsTakeTheWindowAroundTheFiducialPoint)
{
    TBeatClass cls(1, &signal, &beats);
    struct Case {
        double fiducial;
        int start;
    };
    for (const Case& c : {Case{2.002, 475}, Case{0.05, -12}, Case{49.1, 12250}}) {
        TBeat b(0, &signal);
        b.setChannelValue(1, TChannelMeasure::Fiducial, c.fiducial);
        const Vector seg = cls.getBeatSegment(b, 1);
        ASSERT_EQ(seg.size, 125);
        std::vector<double> raw(125);
        double mean = 0;
        for (int i = 0; i < 125; ++i) {
            const int s = c.start + i;
            raw[i] = s < 0 || s >= 3 * 4096 ? 0.0 : signal.values[1][static_cast<size_t>(s)];
            mean += raw[i];
        }
        mean /= 125;
        for (int i = 0; i < 125; ++i)
            EXPECT_NEAR(seg.data[i], raw[i] - mean, 1e-12) << c.fiducial << " " << i;
    }
}

TEST_F(ClassFixture, AddRemoveAndMeans)
{
    const int a = addBeat(2.0, 0.8, 0.82, 1, 0.08);
    const int b = addBeat(3.0, 0.9, 0.84, -1);
    const int c = addBeat(4.0, 1.1, 0.86, -1);
    TBeatClass cls(5, &signal, &beats);
    cls.addBeat(a);
    const Sums one = sums(cls);
    cls.addBeat(b);
    EXPECT_NEAR(cls.getMeanQRSWidth(0), 0.04, 1e-12);
    EXPECT_NEAR(cls.getMeanRR(), 0.85, 1e-12);
    EXPECT_NEAR(cls.getMeanRRDeviation(), (0.8 - 0.82 + 0.9 - 0.84) / 2, 1e-12);
    EXPECT_EQ(cls.getPolarity(0), 0);
    cls.addBeat(c);
    EXPECT_EQ(cls.getPolarity(1), -1);
    const Vector t = cls.getTemplate(0);
    EXPECT_NEAR(t.sumOfSquares(), 1.0, 1e-12);

    TBeat stored;
    ASSERT_TRUE(beats.getBeat(b, stored));
    EXPECT_EQ(stored.classId, 5);
    ASSERT_TRUE(cls.getBeat(1, stored));
    EXPECT_EQ(stored.index, b);
    EXPECT_FALSE(cls.getBeat(3, stored));
    EXPECT_FALSE(cls.getBeat(-1, stored));

    cls.removeBeat(c);
    cls.removeBeat(b);
    cls.removeBeat(17);  // not a member
    expectNear(sums(cls), one);

    // A duplicate counts twice; removal takes the first occurrence only.
    cls.addBeat(b);
    cls.addBeat(a);
    EXPECT_EQ(cls.getBeatCount(), 3);
    EXPECT_NEAR(cls.getMeanQRSWidth(0), 0.16 / 3, 1e-12);
    cls.removeBeat(a);
    EXPECT_EQ(cls.beatIndices, (std::vector<int>{b, a}));
}

TEST_F(ClassFixture, AnIndexThatNamesNoBeatChangesNothing)
{
    const int first = addBeat(2.0, 0.8, 0.8, 1);
    TBeatClass cls(9, &signal, &beats);
    cls.addBeat(5);
    cls.addBeat(-1);
    EXPECT_EQ(cls.getBeatCount(), 0);
    EXPECT_EQ(cls.getRRSum(), 0.0);
    TBeat b;
    ASSERT_TRUE(beats.getBeat(first, b));
    EXPECT_EQ(b.classId, 0);
    EXPECT_EQ(b.time, 1.95);

    // The same for a merge of a class whose list names a missing beat.
    TBeatClass other(10, &signal, &beats);
    const int indices[] = {first, 42};
    other.setBeatIndices(2, indices);
    cls.merge(other);
    EXPECT_EQ(cls.beatIndices, (std::vector<int>{first}));
    EXPECT_EQ(beats.getCount(), 1);
}

TEST_F(ClassFixture, MergeTakesOverBeatsAndSums)
{
    const int a = addBeat(2.0, 0.8, 0.82, 1, 0.08);
    const int b = addBeat(3.0, 0.9, 0.84, -1, 0.1);
    const int c = addBeat(4.0, 1.1, 0.86, -1);
    TBeatClass all(1, &signal, &beats);
    for (int i : {a, c, b})
        all.addBeat(i);

    TBeatClass survivor(1, &signal, &beats);
    survivor.setType(0, "ancho");
    TBeatClass other(2, &signal, &beats);
    survivor.addBeat(a);
    other.addBeat(c);
    other.addBeat(b);
    survivor.merge(other);
    EXPECT_EQ(survivor.beatIndices, (std::vector<int>{a, c, b}));
    EXPECT_EQ(survivor.label, "N/ancho");
    expectNear(sums(survivor), sums(all));
    for (int i : {a, b, c}) {
        TBeat stored;
        ASSERT_TRUE(beats.getBeat(i, stored));
        EXPECT_EQ(stored.classId, 1);
    }
}

// A class rebuilt from its members as they are stored holds what adding
// them gave, writes no beat, and tells a class whose sums went stale.
TEST_F(ClassFixture, RecountAndMeasureSumsFollowTheStoredBeats)
{
    const int a = addBeat(2.0, 0.8, 0.82, 1, 0.08);
    const int b = addBeat(3.0, 0.9, 0.84, -1, 0.1);
    const int c = addBeat(4.0, 1.1, 0.86, -1);
    TBeatClass added(3, &signal, &beats);
    for (int i : {c, a, b})
        added.addBeat(i);
    added.removeBeat(c);
    added.addBeat(c);

    TBeatClass rebuilt(3, &signal, &beats);
    rebuilt.setRRSum(7.0);
    rebuilt.setPolaritySum(0, 5);
    rebuilt.recount({a, b, c, 42});  // 42 names no beat
    Sums expected = sums(added);
    expected.indices = {a, b, c};
    expectNear(sums(rebuilt), expected);
    TBeat stored;
    ASSERT_TRUE(beats.getBeat(a, stored));
    EXPECT_EQ(stored.classId, 3);  // as addBeat left it

    TBeatClass::MeasureSums measures;
    for (int i : {a, b, c}) {
        ASSERT_TRUE(beats.getBeat(i, stored));
        measures.add(stored, 2);
    }
    EXPECT_TRUE(added.holdsMeasureSums(measures));
    // A member whose RR changed after it joined: the sums are stale by a
    // millisecond, which is not rounding.
    TBeatClass::MeasureSums changed;
    for (int i : {a, b, c}) {
        ASSERT_TRUE(beats.getBeat(i, stored));
        if (i == b)
            stored.setGlobalValue(TGlobalMeasure::RR, 0.901);
        changed.add(stored, 2);
    }
    EXPECT_FALSE(added.holdsMeasureSums(changed));
    added.setMeasureSums(changed);
    EXPECT_TRUE(added.holdsMeasureSums(changed));
    EXPECT_NEAR(added.getRRSum(), 0.8 + 0.901 + 1.1, 1e-12);
}

// Polarity sums come from the class file unchecked: at the ends of the int
// range they saturate instead of overflowing, and keep their sign.
TEST_F(ClassFixture, PolaritySumsFromAFileCannotOverflow)
{
    const int up = addBeat(2.0, 0.8, 0.82, 1000);
    const int down = addBeat(3.0, 0.8, 0.82, -1000);
    struct Case {
        int stored;
        int beat;
        int polarity;
    };
    for (const Case& k : {Case{INT_MAX, up, 1}, Case{INT_MIN, down, -1}, Case{INT_MAX - 10, up, 1}}) {
        TBeatClass cls(1, &signal, &beats);
        cls.setPolaritySum(0, k.stored);
        cls.addBeat(k.beat);
        EXPECT_EQ(cls.getPolarity(0), k.polarity) << k.stored;

        TBeatClass other(2, &signal, &beats);
        other.setPolaritySum(0, k.stored);
        cls.merge(other);
        EXPECT_EQ(cls.getPolaritySum(0), k.stored < 0 ? INT_MIN : INT_MAX);
        cls.removeBeat(k.beat);
        EXPECT_EQ(cls.getPolarity(0), k.polarity);
    }
}
