#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <utility>

using namespace std::string_literals;

namespace {

void setTokensAsLabels(std::initializer_list<const char*> labels)
{
    TBeatClassification::clearBasicTypeLabels();
    int code = 0;
    for (const char* l : labels)
        TBeatClassification::setBasicTypeLabel(code++, l);
}

void expectError(const std::function<void()>& f, const std::string& text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const holter::HolterError& e) {
        EXPECT_EQ(e.what(), text);
    }
}

struct Classification : ::testing::Test {
    TempDir dir;
    MemorySignal signal{2, 20, 4096};
    std::string beatsPath = (dir.path() / "00000001.beats").string();
    std::string path = (dir.path() / "00000001.class").string();
    TRawFileBeatList beats{&signal, beatsPath, 1};

    void SetUp() override { setTokensAsLabels({"N", "V", "F", "S", "U"}); }
    void TearDown() override { TBeatClassification::clearBasicTypeLabels(); }

    void addBeats(int n)
    {
        for (int i = 0; i < n; ++i) {
            TBeat b(0, &signal);
            b.time = beats.getCount();
            beats.addBeat(b);
        }
    }
};

// One class record as the class file holds it, for damaged-file cases.
std::string classRecord(int32_t id, const std::string& label, int32_t n, int32_t m, int channels)
{
    std::string r(4, '\0');
    std::memcpy(r.data(), &id, 4);
    std::string field = label;
    field.resize(64, '\0');
    r += field;
    r.append(reinterpret_cast<const char*>(&n), 4);
    r.append(4 * static_cast<size_t>(std::max(n, 0)), '\0');
    r.append(reinterpret_cast<const char*>(&m), 4);
    r.append(8 * static_cast<size_t>(std::max(m, 0)) * channels + 8 + 8 * channels + 8 + 8 * channels + 4 * channels,
             '\0');
    return r;
}

} // namespace

TEST(BasicTypeLabels, ErrorsAndLookups)
{
    TBeatClassification::clearBasicTypeLabels();
    const std::string unset = "TBeatClassification::getBasicTypeLabel : la etiqueta de tipo especificada no fue asignada";
    expectError([] { TBeatClassification::getBasicTypeLabel(0); }, unset);
    EXPECT_EQ(TBeatClassification::getBasicTypeCode(""), -1);
    EXPECT_EQ(TBeatClassification::getBasicTypeCode("N"), -1);
    {
        TempDir dir;
        MemorySignal signal(1, 250, 0);
        TRawFileBeatList beats(&signal, (dir.path() / "b").string(), 1);
        expectError([&] { TRawFileBeatClassification c(&signal, &beats, (dir.path() / "c").string(), 1); }, unset);
    }

    setTokensAsLabels({"N", "V", "F", "S", "U"});
    const std::string prefix = "TBeatClassification::setBasicTypeLabel : ";
    expectError([] { TBeatClassification::setBasicTypeLabel(0, "n"); }, prefix + "la etiqueta especificada ya fue utilizada");
    expectError([] { TBeatClassification::setBasicTypeLabel(0, "N"); }, prefix + "la etiqueta especificada ya fue utilizada");
    expectError([] { TBeatClassification::setBasicTypeLabel(5, "X"); }, prefix + "el código de tipo no es válido");
    expectError([] { TBeatClassification::setBasicTypeLabel(5, ""); }, prefix + "la etiqueta especificada es vacía");
    expectError([] { TBeatClassification::setBasicTypeLabel(0, nullptr); }, prefix + "la etiqueta especificada es vacía");
    EXPECT_EQ(TBeatClassification::getBasicTypeLabel(5), nullptr);
    EXPECT_EQ(TBeatClassification::getBasicTypeLabel(-1), nullptr);
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(3), "S");

    struct Case {
        const char* label;
        int code;
    };
    for (const Case& c : {Case{"v/aberrant", 1}, Case{"V", 1}, Case{"X/N", -1}, Case{"", -1}, Case{"/N", -1},
                          Case{"U/", 4}, Case{nullptr, -1}})
        EXPECT_EQ(TBeatClassification::getBasicTypeCode(c.label), c.code) << (c.label ? c.label : "null");
    TBeatClassification::clearBasicTypeLabels();
}

// Each named type is the code its file token stands for, and a plain number
// is no type: a call that takes one type cannot be handed a swapped code.
TEST(BasicTypes, NamedInTheOrderOfTheirTokens)
{
    const std::pair<TBeatType, const char*> types[] = {
        {typeN, "%N"}, {typeV, "%V"}, {typeF, "%F"}, {typeS, "%S"}, {typeU, "%U"}};
    for (const auto& [type, token] : types)
        EXPECT_STREQ(typeToken(type), token);
    EXPECT_EQ(TBeatClassification::typeCount, 5);
    static_assert(!std::is_convertible_v<int, TBeatType>);
}

TEST(BasicTypeLabels, TranslateThroughTheTypeLabelsDomain)
{
    holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    holter::i18n::setLanguage("de");  // no catalog: the tokens
    EXPECT_EQ(translatedTypeLabel(2), "%F");
    holter::i18n::setLanguage("en");
    EXPECT_EQ(translatedTypeLabel(0), "N");
    EXPECT_EQ(translatedTypeLabel(4), "U");
    EXPECT_EQ(translatedTypeLabel(5), "");
    EXPECT_EQ(translatedTypeLabel(-1), "");
    holter::i18n::setLanguage("es");
    EXPECT_EQ(translatedTypeLabel(3), "S");
}

TEST_F(Classification, LabelsSubtypesAndCounts)
{
    TRawFileBeatClassification c(&signal, &beats, path, 1);
    addBeats(6);
    TBeatClass* seven = c.createClass(7);
    const std::string prefix = "TBeatClassification::labelClass : ";
    expectError([&] { c.labelClass(7, "N/wide"); }, prefix + "etiqueta inválida (subtipo inexistente)");
    expectError([&] { c.labelClass(7, "X"); }, prefix + "etiqueta inválida (tipo inválido)");
    expectError([&] { c.labelClass(7, ""); }, prefix + "la etiqueta no puede ser vacía");
    EXPECT_EQ(seven->typeCode, -1);
    for (int id : {0, -1, 99})
        EXPECT_NO_THROW(c.labelClass(id, ""));

    c.addSubtypeLabel(0, "wide");
    c.addSubtypeLabel(0, "Wide");
    expectError([&] { c.addSubtypeLabel(0, ""); }, "TBeatClassification::addSubtypeLabel : la etiqueta no puede ser vacía");
    expectError([&] { c.addSubtypeLabel(7, "x"); }, "TBeatClassification::addSubtypeLabel : código de tipo inválido");
    c.labelClass(7, "n/WIDE");
    EXPECT_EQ(seven->typeCode, 0);
    EXPECT_EQ(seven->subtype, "WIDE");
    EXPECT_EQ(seven->label, "N/WIDE");
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(c.getSubtypeLabel(i), TBeatClassification::getBasicTypeLabel(i));
    EXPECT_STREQ(c.getSubtypeLabel(5), "N/wide");
    EXPECT_EQ(c.getSubtypeLabel(6), nullptr);
    EXPECT_EQ(c.getSubtypeLabel(-1), nullptr);

    TBeatClass* two = c.createClass(2);
    two->setType(1, nullptr);
    seven->addBeat(0);
    seven->addBeat(1);
    two->addBeat(2);
    c.getUnclassifiedClass()->addBeat(3);
    c.getDeletedBeatsClass()->addBeat(4);
    EXPECT_EQ(c.countBeats(""), 3);
    EXPECT_EQ(c.countBeats("n/wide"), 2);
    EXPECT_EQ(c.countClasses("v"), 1);
    EXPECT_EQ(c.countClasses(""), 2);
    EXPECT_EQ(c.getClassCount(), 2);
}

TEST_F(Classification, ClassStoreAndWalk)
{
    TRawFileBeatClassification c(&signal, &beats, path, 1);
    EXPECT_EQ(c.getFirstClass(), nullptr);
    EXPECT_EQ(c.getClass(0), nullptr);
    EXPECT_EQ(c.getUnclassifiedClass()->id, 0);
    EXPECT_EQ(c.getDeletedBeatsClass()->id, -1);
    EXPECT_EQ(c.newClass()->id, 1);
    c.createClass(12);
    c.createClass(3);
    c.deleteClass(12);
    EXPECT_EQ(c.newClass()->id, 13);

    addBeats(2);
    c.getClass(1)->addBeat(0);
    c.getClass(3)->addBeat(1);
    c.mergeClasses(1, 3);
    c.mergeClasses(1, 99);
    EXPECT_EQ(c.getClass(3), nullptr);
    EXPECT_EQ(c.getClass(1)->getBeatCount(), 2);

    // Deleting the class just walked does not upset the walk.
    std::vector<int> walked;
    for (TBeatClass* k = c.getFirstClass(); k; k = c.getNextClass()) {
        walked.push_back(k->id);
        c.deleteClass(k->id);
    }
    EXPECT_EQ(walked, (std::vector<int>{1, 13}));
}

TEST_F(Classification, WritesTheExactFileLayout)
{
    {
        TRawFileBeatClassification c(&signal, &beats, path, 1);
        TBeatClass* one = c.newClass();
        one->setType(1, "ancho");
        const int indices[] = {4, 9};
        one->setBeatIndices(2, indices);
        for (int ch = 0; ch < 2; ++ch) {
            double sums[10];
            for (int i = 0; i < 10; ++i)
                sums[i] = i * 0.5 + ch;
            one->setTemplateSum(ch, sums);
        }
        one->setRRSum(1.6);
        one->setQRSWidthSum(0, 0.16);
        one->setQRSWidthSum(1, 0.08);
        one->setRRDeviationSum(-0.02);
        one->setPolaritySum(0, 2);
        one->setPolaritySum(1, -2);
        c.createClass(3);  // never typed: "%U"
        TBeatClass* two = c.createClass(2);
        two->setType(3, "ñu");
        const int seven = 7;
        two->setBeatIndices(1, &seven);
        two->setRRSum(0.9);
        two->setRRDeviationSum(0.01);
        two->setPolaritySum(0, 1);
        two->setPolaritySum(1, 1);
        c.save();
    }
    EXPECT_EQ(readBytes(path), dataFile("classes_2ch.bin"));

    TRawFileBeatClassification c(&signal, &beats, path, 0);
    ASSERT_EQ(c.getClassCount(), 3);
    TBeatClass* one = c.getClass(1);
    EXPECT_EQ(one->typeCode, 1);
    EXPECT_EQ(one->label, "V/ancho");
    EXPECT_EQ(one->beatIndices, (std::vector<int>{4, 9}));
    double sums[10];
    one->getTemplateSum(1, sums);
    EXPECT_EQ(sums[9], 5.5);
    EXPECT_EQ(one->getPolaritySum(1), -2.0);
    EXPECT_EQ(one->getQRSWidthSum(0), 0.16);
    EXPECT_EQ(one->getRRDeviationSum(), -0.02);
    EXPECT_EQ(c.getClass(2)->label, "S/ñu");
    EXPECT_EQ(c.getClass(3)->typeCode, 4);
    EXPECT_EQ(c.getUnclassifiedClass()->label, "U");
    EXPECT_STREQ(c.getSubtypeLabel(5), "V/ancho");
    EXPECT_STREQ(c.getSubtypeLabel(6), "S/ñu");
    EXPECT_EQ(c.newClass()->id, 4);
}

TEST(ClassFileSize, FollowsTheRecordFormula)
{
    setTokensAsLabels({"N", "V", "F", "S", "U"});
    TempDir dir;
    MemorySignal signal(2, 250, 0);
    TRawFileBeatList beats(&signal, (dir.path() / "b").string(), 1);
    const std::string path = (dir.path() / "c").string();
    { TRawFileBeatClassification c(&signal, &beats, path, 1); }
    EXPECT_EQ(std::filesystem::file_size(path), 2u * 2132);
    const std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(4, 3), std::string("%U\0", 3));
    EXPECT_EQ(bytes.substr(2132, 4), std::string(4, '\0'));
    {
        TRawFileBeatClassification c(&signal, &beats, path, 0);
        std::vector<int> ten(10, 0);
        c.newClass()->setBeatIndices(10, ten.data());
    }
    EXPECT_EQ(std::filesystem::file_size(path), 2u * 2132 + 2172);
    TBeatClassification::clearBasicTypeLabels();
}

TEST_F(Classification, ReadsOldAndOddLabels)
{
    struct Case {
        std::string label;
        int code;
        const char* classLabel;
    };
    const Case cases[] = {
        {"%X", 4, "U"},         {"%v", 4, "U"},          {"NORMAL", 0, "N"},       {"ventricular", 1, "V"},
        {"Supra ventricular", 3, "S"}, {"Supra ventricular/x", 4, "U"}, {"%U/algo", 4, "U/algo"},
        {std::string(64, 'A'), 4, "U"},  // no NUL in the field
    };
    for (const Case& c : cases) {
        writeBytes(path, classRecord(5, c.label, 0, 10, 2) + classRecord(6, "%N", 0, 10, 2));
        TRawFileBeatClassification k(&signal, &beats, path, 0);
        ASSERT_NE(k.getClass(5), nullptr) << c.label;
        EXPECT_EQ(k.getClass(5)->typeCode, c.code) << c.label;
        EXPECT_EQ(k.getClass(5)->label, c.classLabel) << c.label;
        EXPECT_NE(k.getClass(6), nullptr) << c.label;  // reading went on
    }
    // A slash without its subtype once locked the whole study: the class
    // keeps its type, and the damage is counted for the user.
    writeBytes(path, classRecord(5, "%V/", 0, 10, 2) + classRecord(6, "%N", 0, 10, 2));
    TRawFileBeatClassification k(&signal, &beats, path, 0);
    ASSERT_NE(k.getClass(5), nullptr);
    EXPECT_EQ(k.getClass(5)->label, "V");
    EXPECT_NE(k.getClass(6), nullptr);
    EXPECT_EQ(k.getDamagedLabelCount(), 1);
}

TEST_F(Classification, DamagedFilesStopReadingSafely)
{
    const std::string good = classRecord(1, "%N", 2, 10, 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool secondExists;
    };
    const Case cases[] = {
        {"cut after the id", good + std::string("\x07\0\0\0", 4), true},
        {"negative n", good + classRecord(7, "%V", -5, 10, 2), true},
        {"huge n", good + classRecord(7, "%V", 0, 10, 2).replace(68, 4, "\xFF\xFF\xFF\x7F"), true},
        {"zero m", good + classRecord(7, "%V", 0, 0, 2), true},
        {"huge m", good + classRecord(7, "%V", 0, 10, 2).replace(72, 4, "\0\0\0\x10"s), true},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        TRawFileBeatClassification k(&signal, &beats, path, 0);
        ASSERT_NE(k.getClass(1), nullptr) << c.what;
        EXPECT_EQ(k.getClass(1)->getBeatCount(), 2) << c.what;
        ASSERT_EQ(k.getClass(7) != nullptr, c.secondExists) << c.what;
        EXPECT_EQ(k.getClass(7)->getBeatCount(), 0) << c.what;
    }
    // Cut after an ordinary id: the class exists, empty, without a type.
    writeBytes(path, cases[0].bytes);
    TRawFileBeatClassification k(&signal, &beats, path, 0);
    EXPECT_EQ(k.getClass(7)->typeCode, -1);

    // A shorter template is padded with zeros; a longer one is cut.
    for (int m : {4, 14}) {
        std::string r = classRecord(2, "%N", 0, m, 2);
        for (int i = 0; i < m; ++i) {
            const double v = 1.0 + i;
            std::memcpy(r.data() + 76 + 8 * i, &v, 8);
        }
        writeBytes(path, r);
        TRawFileBeatClassification p(&signal, &beats, path, 0);
        double sums[10];
        p.getClass(2)->getTemplateSum(0, sums);
        EXPECT_EQ(sums[3], 4.0) << m;
        EXPECT_EQ(sums[9], m == 4 ? 0.0 : 10.0) << m;
    }
}

// A class file from outside may hold the highest class number there is; no
// new number can follow it, and none may be made by overflow.
TEST_F(Classification, NoNewClassAfterTheHighestNumber)
{
    writeBytes(path, classRecord(INT_MAX, "%N", 0, 10, 2));
    TRawFileBeatClassification c(&signal, &beats, path, 0);
    ASSERT_NE(c.getClass(INT_MAX), nullptr);
    expectError([&] { c.newClass(); },
                "TRawFileBeatClassification::newClass : no quedan números de clase");
    EXPECT_EQ(c.getClassCount(), 1);
}

TEST_F(Classification, FailedSaveKeepsTheOldFile)
{
    auto c = std::make_unique<TRawFileBeatClassification>(&signal, &beats, path, 1);
    c->save();
    const std::string before = readBytes(path);
    for (int i = 0; i < 20; ++i)
        c->newClass();
    {
        FileSizeLimit limit(before.size() + 100);
        EXPECT_THROW(c->save(), holter::FileError);
        EXPECT_EQ(readBytes(path), before);
        EXPECT_NO_THROW(c.reset());  // the destructor's save fails quietly
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Class labels of Windows-1252 bytes come back byte for byte after an open
// and a save.
TEST_F(Classification, Windows1252LabelsSurviveAnOpenAndSave)
{
    const std::string original = classRecord(-1, "%U", 0, 10, 2) + classRecord(0, "%U", 0, 10, 2)
                                 + classRecord(5, "%N/\x93" "ancho\x94", 0, 10, 2)
                                 + classRecord(6, "%V/\x80\x8A", 0, 10, 2);
    writeBytes(path, original);
    {
        TRawFileBeatClassification k(&signal, &beats, path, 0);
        EXPECT_EQ(k.getClass(5)->label, "N/\u201C" "ancho\u201D");
        k.save();
    }
    EXPECT_EQ(readBytes(path), original);
}
