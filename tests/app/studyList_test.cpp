#include "app/studyCaption.h"
#include "app/studyList.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using holter::StudyListRow;
using holter::StudyListSort;

namespace {

class StudyListTest : public ::testing::Test {
protected:
    int addPatient(const char* name, const char* surname)
    {
        PatientData p;
        p.name = name;
        p.surname = surname;
        db.addPatient(p);
        return p.id;
    }
    int addStudy(int patientId, int status, const char* date) { return addStudyOf(db, patientId, status, date); }

    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
};

std::vector<int> ids(const std::vector<StudyListRow>& rows)
{
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back(r.id);
    return out;
}

StudyListRow row(int id, const char* surname, const char* date)
{
    StudyListRow r;
    r.id = id;
    r.surname = QString::fromUtf8(surname);
    r.date = holter::parseStudyDateTime(date);
    return r;
}

} // namespace

TEST_F(StudyListTest, ListsAcquiredAndProcessedStudiesWithTheirOwnPatientOnly)
{
    const int ana = addPatient("Ana", "Sosa");
    const int luis = addPatient("Luis", "Paz");
    addStudy(ana, 0, "20090616103000");
    const int acquired = addStudy(ana, 1, "20090616103000");
    const int processed = addStudy(luis, 2, "20100102090500");
    // A study whose patient was deleted: the lookup walks past every other
    // patient and must not show the last one read.
    const int orphan = addStudy(luis, 2, "garbage");
    db.deletePatient(luis);
    addPatient("Otro", "Paciente");

    const QLocale locale(QLocale::Spanish, QLocale::Spain);
    const std::vector<StudyListRow> rows = holter::readStudyList(db, locale);
    ASSERT_EQ(ids(rows), (std::vector<int>{acquired, processed, orphan}));
    EXPECT_EQ(rows[0].cell(0), QStringLiteral("%1").arg(acquired));
    EXPECT_EQ(rows[0].surname, "Sosa");
    EXPECT_EQ(rows[0].name, "Ana");
    EXPECT_EQ(rows[0].stateText, "Adquirido");
    EXPECT_EQ(rows[1].stateText, "Procesado");
    const QDateTime when(QDate(2009, 6, 16), QTime(10, 30));
    EXPECT_EQ(rows[0].dateText, "16/6/2009 " + locale.toString(when.time(), QLocale::ShortFormat));
    for (int i : {1, 2}) {
        EXPECT_TRUE(rows[static_cast<size_t>(i)].surname.isEmpty()) << i;
        EXPECT_TRUE(rows[static_cast<size_t>(i)].name.isEmpty()) << i;
    }
    EXPECT_TRUE(rows[2].dateText.isEmpty());
    EXPECT_FALSE(rows[2].date.isValid());
}

TEST(StudyDates, ReadAsSixNumbersOfFixedWidth)
{
    struct Row {
        const char* text;
        QDateTime expected;
    };
    const Row rows[] = {
        {"20090616103000", QDateTime(QDate(2009, 6, 16), QTime(10, 30, 0))},
        {"20091231235959", QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59))},
        {"20090230103000", {}}, // 30 February
        {"20090616250000", {}},
        {"00000000000000", {}},
        {"2009061610", {}},    // fewer than six numbers
        {"", {}},
        {"abcd0616103000", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(holter::parseStudyDateTime(r.text), r.expected) << r.text;
    // The caption needs only the date.
    EXPECT_EQ(holter::parseStudyDate("20090616250000"), QDate(2009, 6, 16));
}

TEST(StudyListSorting, ClicksAndDirections)
{
    std::vector<StudyListRow> rows = {row(2, "paz", "20090101100000"), row(10, "Sosa", "20100101100000"),
                                      row(7, "PAZ", "20080101100000"), row(3, "álvarez", "bad")};
    StudyListSort sort;
    // Column 0 is already the sort column: the first click gives ascending numbers.
    sort.click(0);
    holter::sortStudyRows(rows, sort);
    EXPECT_EQ(ids(rows), (std::vector<int>{2, 3, 7, 10}));
    sort.click(0);
    holter::sortStudyRows(rows, sort);
    EXPECT_EQ(ids(rows), (std::vector<int>{10, 7, 3, 2}));

    // Another column keeps the direction (+1 now): surnames A to Z, with
    // "PAZ" and "paz" equal and kept in their order; "á" compares by its
    // code, after the letters.
    sort.click(1);
    EXPECT_EQ(sort.direction, 1);
    holter::sortStudyRows(rows, sort);
    EXPECT_EQ(ids(rows), (std::vector<int>{7, 2, 10, 3}));

    // Dates: newest first with +1, oldest first with -1; unreadable last.
    sort = {};
    sort.click(3);
    holter::sortStudyRows(rows, sort);
    EXPECT_EQ(ids(rows), (std::vector<int>{10, 2, 7, 3}));
    sort.click(3);
    holter::sortStudyRows(rows, sort);
    EXPECT_EQ(ids(rows), (std::vector<int>{7, 2, 10, 3}));
}

TEST(StudyListSorting, EqualDatesAreAStrictWeakOrderAndStable)
{
    // Many rows with few distinct dates and some unreadable: the sort must
    // keep the order of equals (checked under the sanitizers too).
    std::vector<StudyListRow> rows;
    const char* dates[] = {"20090101100000", "20090101100000", "bad", "20100101100000"};
    for (int i = 0; i < 200; ++i)
        rows.push_back(row(i, "x", dates[i % 4]));
    std::mt19937 rng(7);
    std::shuffle(rows.begin(), rows.end(), rng);
    const std::vector<int> before = ids(rows);
    StudyListSort sort;
    sort.click(3);
    holter::sortStudyRows(rows, sort);
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& a = rows[i - 1];
        const auto& b = rows[i];
        ASSERT_FALSE(a.date.isValid() && b.date.isValid() && a.date < b.date);
        ASSERT_FALSE(!a.date.isValid() && b.date.isValid());
        if (a.date == b.date) {
            const auto pa = std::find(before.begin(), before.end(), a.id);
            const auto pb = std::find(before.begin(), before.end(), b.id);
            ASSERT_LT(pa, pb);
        }
    }
}

TEST(StudyListSorting, FoldsOnlyAtoZ)
{
    EXPECT_EQ(holter::compareFoldedAZ("García", "GARCÍA"), 1); // í > Í by code
    EXPECT_EQ(holter::compareFoldedAZ("abc", "ABC"), 0);
    EXPECT_EQ(holter::compareFoldedAZ("ab", "abc"), -1);
    EXPECT_EQ(holter::compareFoldedAZ("[", "a"), -1); // '[' (91) < 'a' (97), not 'A' (65)
    EXPECT_EQ(holter::compareFoldedAZ("_", "A"), -1);
}

TEST(StudyCaption, NameSurnameShortDateAndNumber)
{
    ScopedTypeLabels labels;
    THolterStudy study;
    study.id = 7;
    study.studyDateTime = "20090616103000";
    study.properties["patient/name"] = "Ana";
    study.properties["patient/surname"] = "Sosa";
    const QLocale locale(QLocale::Spanish, QLocale::Spain);
    const QString date = QStringLiteral("16/6/2009");
    EXPECT_EQ(holter::studyWindowCaption(study, locale), "Estudio: Ana Sosa - " + date + " - N° 7");
    // A second study of the same patient on the same day reads otherwise.
    THolterStudy second;
    second.id = 12;
    second.studyDateTime = study.studyDateTime;
    second.properties = study.properties;
    EXPECT_EQ(holter::studyWindowCaption(second, locale), "Estudio: Ana Sosa - " + date + " - N° 12");
    study.properties.erase("patient/surname");
    EXPECT_EQ(holter::studyWindowCaption(study, locale), "Estudio: Ana  - " + date + " - N° 7");
    study.studyDateTime = "20091316103000";
    EXPECT_THROW(holter::studyWindowCaption(study, locale), holter::ConversionError);
}
