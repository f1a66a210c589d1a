#include "app/patientRows.h"

#include "model/holterDatabase.h"

#include <algorithm>

namespace holter {

namespace {

char16_t foldAZ(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

int compareFolded(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldAZ(a[i].unicode());
        const char16_t y = foldAZ(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

std::vector<PatientRow> readPatientRows(THolterDatabase& database)
{
    std::vector<PatientRow> rows;
    PatientData p;
    for (bool more = database.firstPatient(p); more; more = database.nextPatient(p))
        rows.push_back({p.id,
                        {QString::number(p.id), QString::fromStdString(p.surname), QString::fromStdString(p.name),
                         QString::fromStdString(p.hospitalID)}});
    return rows;
}

std::vector<int> studiesOfPatient(THolterDatabase& database, int patientId)
{
    std::vector<int> ids;
    StudyData s;
    for (bool more = database.firstStudy(s); more; more = database.nextStudy(s))
        if (s.patientId == patientId)
            ids.push_back(s.id);
    return ids;
}

int comparePatientRows(const PatientRow& a, const PatientRow& b, int column)
{
    if (column == 0)
        return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
    return compareFolded(a.cells[column], b.cells[column]);
}

void sortPatientRows(std::vector<PatientRow>& rows, int column)
{
    std::stable_sort(rows.begin(), rows.end(), [column](const PatientRow& a, const PatientRow& b) {
        return comparePatientRows(a, b, column) < 0;
    });
}

} // namespace holter
