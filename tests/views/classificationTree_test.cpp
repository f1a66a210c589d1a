/*
 * Checks the classification-tree helpers on a classification kept in raw files in a temporary
 * directory. The helpers give the list of tree nodes, the status texts for a filter or a shown
 * class, where a beat's class is found, and the beat ids of a set of classes. SetUp adds beats
 * class by class in a fixed order, so beat ids and counts are known to each test.
 */
#include "views/classificationTree.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <memory>

using namespace holter;

namespace {

// N: classes 1, 2, 3 with 9, 6 and 3 beats; V: class 4 with 2 beats;
// S/aberrante added with no class; 4 beats unclassified, 5 false.
struct ClassificationTreeTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    std::unique_ptr<TRawFileSignal<signed char>> signal;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classes;

    void SetUp() override
    {
        signal = std::make_unique<TRawFileSignal<signed char>>((dir.path() / "s.ecg").string(), 2, 250, 0, 1);
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                (dir.path() / "s.class").string(), 1);
        // Pairs of class id and beat count; 0 fills the unclassified class, -1 the deleted-beats
        // class, and the rest are created. Beat ids follow this order: class 1 gets 0–8, class 2
        // 9–14, class 3 15–17, class 4 18–19, then unclassified 20–23 and false 24–28.
        const std::pair<int, int> members[] = {{1, 9}, {2, 6}, {3, 3}, {4, 2}, {0, 4}, {-1, 5}};
        double t = 1.0;
        for (auto [id, n] : members) {
            TBeatClass* cls = id == 0 ? classes->getUnclassifiedClass()
                              : id < 0 ? classes->getDeletedBeatsClass()
                                       : classes->createClass(id);
            if (id > 0)
                cls->setType(id == 4 ? 1 : 0, nullptr);
            for (int i = 0; i < n; ++i) {
                TBeat b(0, signal.get());
                b.time = t;
                // Each beat is one second after the last, so beat times rise with beat ids.
                t += 1.0;
                cls->addBeat(beats->addBeat(b));
            }
        }
        // Adds the label "aberrante" under type 3, which shows as the node "S/aberrante" with no
        // class in it.
        classes->addSubtypeLabel(3, "aberrante");
    }
};

std::vector<std::string> captions(const std::vector<TClassTreeNode>& nodes)
{
    std::vector<std::string> out;
    for (const TClassTreeNode& n : nodes)
        out.push_back(n.caption.toStdString() + (n.child ? " <" : " ") + std::to_string(n.tag));
    return out;
}

} // namespace

TEST_F(ClassificationTreeTest, NodesCountEachLabelAloneAndTheSpecialClassesApart)
{
    // The root has tag 100, labels 200 upward in label order, unclassified 300 and false beats
    // 400. N counts 9 + 6 + 3 = 18 and the root 20, leaving out the special classes.
    EXPECT_EQ(captions(classTreeNodes(*classes)),
              (std::vector<std::string>{"Latidos clasificados  [20] 100", "N   [18] <200", "V   [2] <201",
                                        "F   [0] <202", "S   [0] <203", "U   [0] <204", "S/aberrante   [0] <205",
                                        "Latidos no clasificados  [4] 300", "Falsos latidos  [5] 400"}));
}

TEST_F(ClassificationTreeTest, StatusTextsFollowTheFilterAndTheShownClass)
{
    // The filter matches labels without regard to case: "n" selects the three N classes. The
    // no-class filter shows "---" and counts nothing.
    EXPECT_EQ(classStatusText(*classes, "").toStdString(), "Todas las morfologías  (4 grupos, 20 latidos en total)");
    EXPECT_EQ(classStatusText(*classes, "n").toStdString(), "Morfologías de tipo: n  (3 grupos, 18 latidos en total)");
    EXPECT_EQ(classStatusText(*classes, kNoClassFilter).toStdString(),
              "Morfologías de tipo: ---  (0 grupos, 0 latidos en total)");
    EXPECT_EQ(beatStatusText(*classes, -1).toStdString(), "Falsos latidos  (5 latidos)");
    EXPECT_EQ(beatStatusText(*classes, 0).toStdString(), "Latidos no clasificados  (4 latidos)");
    EXPECT_EQ(beatStatusText(*classes, 4).toStdString(), "Grupo de latidos de morfología: V  (2 latidos)");
    // A class the classification lacks gives an empty text.
    EXPECT_EQ(beatStatusText(*classes, 99).toStdString(), "");
}

TEST_F(ClassificationTreeTest, ABeatIsFoundUnderItsLabelOrItsSpecialNode)
{
    // Moving class 3 to S/aberrante places it under tag 205, with that label as the filter.
    classes->getClass(3)->setType(3, "aberrante");
    struct Case {
        int classId, tag;
        bool panel, setFilter;
        std::string filter;
    } cases[] = {
        {-1, kFalseBeatsTag, false, true, kNoClassFilter}, {0, kUnclassifiedTag, false, true, kNoClassFilter},
        {4, 201, true, true, "V"},                          {3, 205, true, true, "S/aberrante"},
        {77, kAllClassesTag, true, false, ""},
    };
    // The special classes open no class panel; an unknown class falls back to the all-classes tag
    // and sets no filter.
    for (const Case& c : cases) {
        const TBeatPlace p = beatPlace(*classes, c.classId);
        EXPECT_EQ(p.tag, c.tag) << c.classId;
        EXPECT_EQ(p.classPanel, c.panel) << c.classId;
        EXPECT_EQ(p.setFilter, c.setFilter) << c.classId;
        if (c.setFilter) {
            EXPECT_EQ(p.filter, c.filter) << c.classId;
        }
    }
    // A class label that is in the list only with other case still finds it.
    classes->getClass(4)->label = "v";
    EXPECT_EQ(beatPlace(*classes, 4).tag, 201);
}

TEST_F(ClassificationTreeTest, BeatsOfClassesKeepClassOrderThenMemberOrder)
{
    // Class 99 adds nothing; the beats come in the order the classes are given, then in member
    // order.
    const std::vector<int> beats = beatsOfClasses(*classes, {4, 99, 3});
    EXPECT_EQ(beats, (std::vector<int>{18, 19, 15, 16, 17}));
}
