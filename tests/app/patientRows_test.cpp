#include "app/patientRows.h"

#include <gtest/gtest.h>

using namespace holter;

namespace {

PatientRow row(int id, const char* surname)
{
    return {id, {QString::number(id), QString::fromUtf8(surname), QString(), QString()}};
}

std::vector<int> ids(const std::vector<PatientRow>& rows)
{
    std::vector<int> out;
    for (const PatientRow& r : rows)
        out.push_back(r.id);
    return out;
}

} // namespace

TEST(PatientRows, AscendingOnlyNumbersByValueTextsWithOnlyAToZFolded)
{
    std::vector<PatientRow> rows = {row(10, "bravo"), row(9, "Álvarez"), row(2, "ALFA"), row(100, "alfa"),
                                    row(3, "Zeta"), row(4, "alfa2")};
    sortPatientRows(rows, 0);
    EXPECT_EQ(ids(rows), (std::vector<int>{2, 3, 4, 9, 10, 100})); // not "10" < "2"
    sortPatientRows(rows, 1);
    // "ALFA" and "alfa" equal (kept in order); "Á" is no letter a-z and goes
    // by its code, after every ASCII letter.
    const std::vector<int> bySurname = {2, 100, 4, 10, 3, 9};
    EXPECT_EQ(ids(rows), bySurname);
    // A second click sorts the same way again.
    sortPatientRows(rows, 1);
    EXPECT_EQ(ids(rows), bySurname);
    EXPECT_GT(comparePatientRows(row(1, "b"), row(2, "A"), 1), 0);
    EXPECT_EQ(comparePatientRows(row(1, "Ab"), row(2, "aB"), 1), 0);
    EXPECT_LT(comparePatientRows(row(1, "a"), row(2, "a "), 1), 0);
}
