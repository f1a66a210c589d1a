// Labelling of the classes: the reference class, the search for a like class
// already labelled, the ordered rules and the progress reports.
#include "processing/beatClassificator.h"

#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "processing/clusterFixtures.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>

namespace {

class LabelOnly : public TBeatClassificator {
public:
    void classifyBeat(TBeat&) override {}
};

struct ClassSpec {
    int beats = 2;
    double meanRR = 0.8;
    double ratio = 1.0;
    double width = 0.08;
    // Largest cross-correlation of the class's template with the reference
    // shape (an impulse); 1 is the reference shape itself.
    double corr = 1.0;
    int polarity = 1;
    // Moves the rest of the template by this many samples: a different
    // shape with the same correlation.
    int spreadShift = 0;
};

struct Labelling : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TMemorySignal signal{1, 250, {std::vector<signed char>(4096, 0)}};
    TRawFileBeatList beats{&signal, (dir.path() / "beats").string(), 1};
    TRawFileBeatClassification classification{&signal, &beats, (dir.path() / "class").string(), 1};
    LabelOnly labeller;

    void SetUp() override
    {
        labeller.classification = &classification;
        labeller.start(&beats, &signal, nullptr);
    }

    // A class given by its sums, as a run would leave it.
    void addClass(int id, const ClassSpec& s)
    {
        TBeatClass* c = classification.createClass(id);
        std::vector<int> indices(static_cast<size_t>(s.beats));
        std::iota(indices.begin(), indices.end(), 0);
        c->setBeatIndices(s.beats, indices.data());
        c->setRRSum(s.beats * s.meanRR);
        c->setRRDeviationSum(s.beats * s.meanRR * (s.ratio - 1.0));
        c->setPolaritySum(0, s.beats * s.polarity);
        c->setQRSWidthSum(0, s.beats * s.width);
        // An impulse of corr at 60 and the rest spread thinly, so that no
        // shift correlates better than the impulse.
        std::vector<double> t(static_cast<size_t>(c->getTemplateLength()), 0.0);
        t[60] = s.corr;
        const double rest = std::sqrt(std::max(0.0, 1.0 - s.corr * s.corr)) / 4.0;
        for (int k = 0; k < 16; ++k)
            t[static_cast<size_t>(2 + 7 * k + s.spreadShift)] += rest;
        c->setTemplateSum(0, t.data());
    }

    std::string label(int id) { return classification.getClass(id)->label; }
};

ClassSpec reference()
{
    ClassSpec s;
    s.beats = 100;
    return s;
}

struct RuleCase {
    const char* name;
    ClassSpec cls;
    int disabled; // type code, -1 none
    const char* expected;
};

TEST_F(Labelling, RulesInOrder)
{
    auto classWith = [](int n, double ratio, double width, double corr, int polarity = 1, double meanRR = 0.8) {
        ClassSpec s;
        s.beats = n;
        s.ratio = ratio;
        s.width = width;
        s.corr = corr;
        s.polarity = polarity;
        s.meanRR = meanRR;
        return s;
    };
    // premature: ratio < 0.85; regular: ratio > 0.95; wide > 0.12; narrow < 0.1;
    // similar: corr > 0.95; dissimilar: corr < 0.8.
    const RuleCase cases[] = {
        {"1 regular narrow similar", classWith(2, 1.0, 0.08, 0.97), -1, "N"},
        {"2 premature wide dissimilar", classWith(3, 0.8, 0.13, 0.5), -1, "V"},
        {"2 with V disabled", classWith(3, 0.8, 0.13, 0.5), 1, "U"},
        {"2 needs two beats", classWith(1, 0.8, 0.13, 0.5), -1, "U"},
        {"3 premature narrow similar", classWith(2, 0.8, 0.08, 0.97), -1, "S"},
        {"3 with S disabled", classWith(2, 0.8, 0.08, 0.97), 3, "U"},
        {"4 regular narrow in between", classWith(2, 1.0, 0.08, 0.9), -1, "N"},
        {"5 regular medium similar", classWith(2, 1.0, 0.11, 0.97), -1, "N"},
        {"6 premature wide in between", classWith(2, 0.8, 0.13, 0.9), -1, "V"},
        {"7 premature medium dissimilar", classWith(2, 0.8, 0.11, 0.5), -1, "V"},
        {"8 regular medium in between", classWith(2, 1.0, 0.11, 0.9), -1, "N"},
        {"9 irregular medium similar", classWith(2, 0.9, 0.11, 0.97), -1, "N"},
        {"10 premature wide similar, one beat", classWith(1, 0.8, 0.13, 0.97), -1, "S"},
        {"11 premature narrow dissimilar", classWith(2, 0.8, 0.08, 0.5), -1, "V"},
        {"12 premature wide similar, S disabled", classWith(2, 0.8, 0.13, 0.97), 3, "V"},
        {"13 wide dissimilar, not premature", classWith(2, 0.9, 0.13, 0.5), -1, "V"},
        {"14 slow wide similar", classWith(2, 1.0, 0.13, 0.97, 1, 3.5), -1, "N"},
        {"15 regular medium dissimilar", classWith(2, 1.0, 0.11, 0.5), -1, "N"},
        {"16 no polarity, no width", classWith(1, 0.9, 0.0, 0.5, 0), -1, "U"},
        // The first beat of a recording alone in its class: no RR, no prematurity.
        {"no earlier interval, narrow similar", classWith(1, 1.0, 0.08, 0.97, 1, 0.0), -1, "N"},
        {"N disabled", classWith(2, 1.0, 0.08, 0.97), 0, "U"},
    };
    for (const RuleCase& rc : cases) {
        while (TBeatClass* c = classification.getFirstClass())
            classification.deleteClass(c->id);
        addClass(1, reference());
        addClass(2, rc.cls);
        for (int code = 0; code < 5; ++code)
            labeller.setTypeDisabled(static_cast<TBeatType>(code), code == rc.disabled);
        labeller.labelClasses();
        EXPECT_EQ(label(1), "N") << rc.name << ": the reference is N, even with N disabled";
        EXPECT_EQ(label(2), rc.expected) << rc.name;
    }
}

TEST_F(Labelling, ReferenceIsTheLargestRegularClassInTheNormalRange)
{
    ClassSpec slow = reference();
    slow.meanRR = 1.6;
    slow.width = 0.13;
    slow.corr = 0.5;
    addClass(1, slow); // largest, but too slow for the reference
    ClassSpec normal;
    normal.beats = 50;
    addClass(2, normal);
    labeller.labelClasses();
    EXPECT_EQ(label(2), "N");
    EXPECT_EQ(label(1), "V") << "the largest class goes to the rules: wide, dissimilar";

    // No class qualifies: the largest is the reference.
    for (int id : {1, 2})
        classification.deleteClass(id);
    ClassSpec fast = reference();
    fast.meanRR = 0.4;
    addClass(1, fast);
    addClass(2, slow);
    labeller.setTypeDisabled(typeN, true);
    labeller.labelClasses();
    EXPECT_EQ(label(1), "N");
}

TEST_F(Labelling, LikeClassCopiesTypeUnlessTheFirstMatchIsTheLargest)
{
    ClassSpec ref = reference();
    ref.ratio = 0.9625; // RR deviation -0.03
    addClass(1, ref);
    // Class 2: early and wide, 0.9 with the reference: V by rule 6. Its RR
    // deviation (-0.15) keeps the reference out of its candidates.
    ClassSpec a;
    a.beats = 10;
    a.ratio = 0.8125;
    a.width = 0.13;
    a.corr = 0.9;
    addClass(2, a);
    // Class 3: the shape of class 2, deviation -0.2: it copies V, where the
    // rules alone would give U.
    ClassSpec b = a;
    b.beats = 3;
    b.ratio = 0.75;
    b.width = 0.08;
    addClass(3, b);
    // Class 4: the reference's shape, deviation -0.125: its first match is
    // the largest class, so the rules decide: S, not the reference's N.
    ClassSpec c;
    c.beats = 2;
    c.ratio = 0.84375;
    addClass(4, c);
    // Class 5: a single beat never searches: U like class 3's rules.
    ClassSpec d = b;
    d.beats = 1;
    addClass(5, d);
    labeller.labelClasses();
    EXPECT_EQ(label(1), "N");
    EXPECT_EQ(label(2), "V");
    EXPECT_EQ(label(3), "V");
    EXPECT_EQ(label(4), "S");
    EXPECT_EQ(label(5), "U");
}

TEST_F(Labelling, CandidatesOfTypeUOrBelowTheCorrelationAreSkipped)
{
    addClass(1, reference());
    ClassSpec u;
    u.beats = 10;
    u.ratio = 0.75;
    u.width = 0.0;
    u.polarity = 0; // no rule holds: U
    addClass(2, u);
    ClassSpec v = u;
    v.beats = 5;
    v.width = 0.13; // premature, wide, not similar: V
    v.polarity = 1;
    v.corr = 0.9;
    v.spreadShift = 1;
    addClass(3, v);
    // Alike with class 2 (skipped, U) but only 0.9 with class 3: the rules.
    ClassSpec x = u;
    x.beats = 2;
    x.polarity = 1;
    x.width = 0.08;
    addClass(4, x);
    labeller.labelClasses();
    EXPECT_EQ(label(2), "U");
    EXPECT_EQ(label(3), "V");
    EXPECT_EQ(label(4), "S") << "premature, narrow, similar to the reference";
}

TEST_F(Labelling, EqualSizesAreTakenInClassNumberOrder)
{
    // Forty classes all fit to be the reference; the first by number is.
    for (int id = 1; id <= 40; ++id)
        addClass(id, reference());
    labeller.setTypeDisabled(typeN, true);
    labeller.labelClasses();
    EXPECT_EQ(label(1), "N");
    for (int id = 2; id <= 40; ++id)
        EXPECT_EQ(label(id), "U") << id;
}

struct Progress : IBeatClassificatorObserver {
    void classificationProgress(TBeatClassificator*, double percent) override { seen.push_back(percent); }
    std::vector<double> seen;
};

TEST_F(Labelling, ProgressEveryTenClassesExceptAtTheReference)
{
    Progress progress;
    labeller.addObserver(&progress);
    labeller.labelClasses();
    EXPECT_TRUE(progress.seen.empty()) << "no classes: nothing reported";

    for (int id = 1; id <= 25; ++id) {
        ClassSpec s;
        s.beats = 100 - id;
        addClass(id, s);
    }
    labeller.labelClasses();
    EXPECT_EQ(progress.seen, (std::vector<double>{40.0, 80.0}));

    progress.seen.clear();
    ClassSpec slow = reference();
    slow.beats = 200;
    slow.meanRR = 1.6;
    classification.deleteClass(25);
    addClass(25, slow); // largest; the reference is now at position 1
    labeller.labelClasses();
    EXPECT_EQ(progress.seen, (std::vector<double>{0.0, 40.0, 80.0}));

    labeller.removeObserver(&progress);
    labeller.labelClasses();
    EXPECT_EQ(progress.seen.size(), 3u);
}

TEST(TypeSwitches, OnlyTheFiveTypes)
{
    LabelOnly c;
    c.setTypeDisabled(typeV, true);
    c.setTypeDisabled(static_cast<TBeatType>(5), true);
    c.setTypeDisabled(static_cast<TBeatType>(-1), true);
    EXPECT_TRUE(c.isTypeDisabled(typeV));
    EXPECT_FALSE(c.isTypeDisabled(typeN));
    EXPECT_FALSE(c.isTypeDisabled(static_cast<TBeatType>(5)));
}

TEST(MaxCrossCorrelation, EqualsTheLargestElementOfTheConvolution)
{
    const double a[] = {0.1, -0.4, 0.9, 0.3};
    const double b[] = {0.5, 0.2, -0.7};
    const Vector va(4, a), vb(3, b);
    EXPECT_EQ(maxCrossCorrelation(va, vb), convolve(va.reversed(), vb).max());
    EXPECT_EQ(maxCrossCorrelation(vb, va), convolve(vb.reversed(), va).max());
    std::mt19937 rng(3);
    std::normal_distribution<double> normal;
    Vector x(125), y(125);
    for (int i = 0; i < 125; ++i) {
        x.data[i] = normal(rng);
        y.data[i] = normal(rng);
    }
    EXPECT_EQ(maxCrossCorrelation(x, y), convolve(x.reversed(), y).max());
}

} // namespace
