/*
 * Checks the beat data tree and the beat edit menu state. The tree is a node of texts for one
 * beat: type, RR, mean RR and bpm, then one child per channel named after it, with wave presence
 * and the ST and QT texts. The fixture gives class 1 the type V through LabelledClasses, whose
 * other overrides do nothing. vBeat sets values whose texts can be checked by hand, and tree
 * expects a tree for the index.
 */
#include "views/beatData.h"
#include "views/beatEditMenu.h"

#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "support/memoryBeatList.h"
#include "support/memorySignal.h"
#include "support/typeLabels.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using holter::BeatDataNode;

namespace {

// Classes by id, each labelled; nothing else is used by the tree.
class LabelledClasses : public TBeatClassification {
public:
    LabelledClasses(TSignal* s, TBeatList* b) : TBeatClassification(s, b) {}
    int getClassCount() override { return static_cast<int>(classes.size()); }
    // An id that was never added gives nullptr, which the tree shows as "No clasificado".
    TBeatClass* getClass(int id) override
    {
        auto it = classes.find(id);
        return it == classes.end() ? nullptr : it->second.get();
    }
    TBeatClass* createClass(int) override { return nullptr; }
    TBeatClass* newClass() override { return nullptr; }
    void mergeClasses(int, int) override {}
    void deleteClass(int) override {}
    TBeatClass* getFirstClass() override { return nullptr; }
    TBeatClass* getNextClass() override { return nullptr; }
    TBeatClass* getUnclassifiedClass() override { return nullptr; }
    TBeatClass* getDeletedBeatsClass() override { return nullptr; }
    void save() override {}

    void add(int id, int type)
    {
        classes[id] = std::make_unique<TBeatClass>(id, signal, beats);
        // Type 1 is the basic type the tree shows as V.
        classes[id]->setType(type, nullptr);
    }
    // Owns the classes; getClass hands out raw pointers that stay valid while the map holds them.
    std::map<int, std::unique_ptr<TBeatClass>> classes;
};

// The texts of a node's children.
QStringList texts(const BeatDataNode& node)
{
    QStringList out;
    for (const BeatDataNode& c : node.children)
        out << c.text;
    return out;
}

class BeatDataTest : public ::testing::Test {
protected:
    // The channel names set here become the captions of the two channel nodes.
    BeatDataTest() : signal(2, 250, 4096), classes(&signal, &beats)
    {
        signal.channels[0]->setName("CH1");
        signal.channels[1]->setName("CH2");
        classes.add(1, 1); // V
    }
    // A V beat: RR 0.64 s, mean 0.80 s, 75 bpm; channel 0 with all waves,
    // ST 5 steps rising, QT 0.36 s; channel 1 without R.
    TBeat vBeat()
    {
        TBeat b(0, &signal);
        b.classId = 1;
        b.valid = true;
        b.setGlobalValue(TGlobalMeasure::RR, 0.64);
        b.setGlobalValue(TGlobalMeasure::MeanRR, 0.80);
        b.setGlobalValue(TGlobalMeasure::HeartRate, 75);
        // Channel 0 has Q, R and S and reads "QRS presente"; channel 1 is left without R and reads
        // "Onda R ausente".
        for (TChannelMeasure k : {TChannelMeasure::QWave, TChannelMeasure::RWave, TChannelMeasure::SWave})
            b.setChannelValue(0, k, 1);
        b.setChannelValue(0, TChannelMeasure::StLevel, 5);
        b.setChannelValue(0, TChannelMeasure::StSlope, 1);
        // With RR 0.64 s, QTc = 0.36 / sqrt(0.64) = 0.45 s.
        b.setChannelValue(0, TChannelMeasure::QT, 0.36);
        b.setChannelValue(1, TChannelMeasure::QWave, 1);
        b.setChannelValue(1, TChannelMeasure::SWave, 1);
        return b;
    }
    BeatDataNode tree(int index)
    {
        auto t = holter::beatDataTree(beats, &classes, &signal, index);
        EXPECT_TRUE(t.has_value());
        // If there is no tree, the EXPECT has already failed; the empty node lets the test go on
        // to report further mismatches.
        return t.value_or(BeatDataNode{});
    }

    ScopedTypeLabels labels;
    MemorySignal signal;
    MemoryBeatList beats;
    LabelledClasses classes;
};

} // namespace

TEST_F(BeatDataTest, ListsTheBeatsValuesPerChannel)
{
    beats.addBeat(vBeat());
    const BeatDataNode t = tree(0);
    EXPECT_EQ(t.text, QStringLiteral("Latido  [id=0]"));
    ASSERT_EQ(t.children.size(), 6u);
    EXPECT_EQ(texts(t).mid(0, 4), (QStringList{"Tipo= V", "RR= 0.64 seg.", "RR prom.= 0.80 seg.", "BPM= 75 bpm"}));
    EXPECT_EQ(t.children[4].text, QStringLiteral("CH1"));
    EXPECT_EQ(texts(t.children[4]), (QStringList{"QRS presente", "Desnivel ST= 0.4 mm", "Pendiente ST= positiva",
                                                 "Intervalo QT= 0.36 seg.", "Intervalo QTc= 0.45 seg."}));
    EXPECT_EQ(texts(t.children[5]), (QStringList{"Onda R ausente"}));
}

TEST_F(BeatDataTest, EveryNumberTakesTheUsersDecimalSeparator)
{
    const QLocale before;
    // The Spanish default lasts only while the tree is built, and the old default is restored
    // before the checks, so other tests keep their separator.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    beats.addBeat(vBeat());
    const BeatDataNode t = tree(0);
    QLocale::setDefault(before);
    EXPECT_EQ(texts(t).mid(1, 1), QStringList{"RR= 0,64 seg."});
    EXPECT_EQ(texts(t.children[4]).mid(1, 1), QStringList{"Desnivel ST= 0,4 mm"});
}

TEST_F(BeatDataTest, FalseUnclassifiedAndNoRrBeats)
{
    TBeat b = vBeat();
    // With RR 0 no QTc line is made, leaving 4 texts under channel 0.
    b.setGlobalValue(TGlobalMeasure::RR, 0); // RR 0: no QTc
    b.classId = 0;
    beats.addBeat(b);
    // A class id the classification lacks reads like class 0, "No clasificado"; only classId -1
    // gives "Falso latido".
    b.classId = 7; // a class the classification does not have
    beats.addBeat(b);
    b.classId = -1;
    beats.addBeat(b);

    EXPECT_EQ(texts(tree(0)).first(), QStringLiteral("Tipo= No clasificado"));
    EXPECT_FALSE(texts(tree(0).children[4]).contains(QStringLiteral("Intervalo QTc= 0.00 seg.")));
    EXPECT_EQ(texts(tree(0).children[4]).size(), 4);
    EXPECT_EQ(texts(tree(1)).first(), QStringLiteral("Tipo= No clasificado"));
    EXPECT_EQ(texts(tree(2)).first(), QStringLiteral("Falso latido"));
    EXPECT_FALSE(holter::beatDataTree(beats, &classes, &signal, 3).has_value());
    EXPECT_FALSE(holter::beatDataTree(beats, &classes, &signal, -1).has_value());
}

TEST(BeatEditMenu, OffersWhatTheBeatAllows)
{
    struct Case {
        int classId;
        bool valid;
        holter::BeatEditMenuState expected;
    };
    // A classified beat can also have its class reclassified, an unclassified one only itself, and
    // a false beat can only be undeleted.
    const Case cases[] = {
        {3, true, {true, true, true, false}},   // classified
        {0, true, {false, true, true, false}},  // unclassified
        {-1, false, {false, false, false, true}}, // false beat
    };
    for (const Case& c : cases) {
        TBeat b;
        b.classId = c.classId;
        b.valid = c.valid;
        const holter::BeatEditMenuState s = holter::beatEditMenuState(&b);
        EXPECT_EQ(s.reclassifyClass, c.expected.reclassifyClass) << c.classId;
        EXPECT_EQ(s.reclassifyBeat, c.expected.reclassifyBeat) << c.classId;
        EXPECT_EQ(s.deleteBeat, c.expected.deleteBeat) << c.classId;
        EXPECT_EQ(s.undeleteBeat, c.expected.undeleteBeat) << c.classId;
    }
    // A null beat enables nothing.
    const holter::BeatEditMenuState none = holter::beatEditMenuState(nullptr);
    EXPECT_FALSE(none.reclassifyClass || none.reclassifyBeat || none.deleteBeat || none.undeleteBeat);
}
