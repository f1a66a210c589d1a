#pragma once
// Helpers for the database tests: the tables as the cursors walk them, and
// the type labels that the special beat classes need.
#include "model/beatClassification.h"
#include "model/rawFileHolterDatabase.h"

#include <vector>

inline std::vector<StudyData> studiesOf(THolterDatabase& db)
{
    std::vector<StudyData> out;
    StudyData s;
    for (bool f = db.firstStudy(s); f; f = db.nextStudy(s))
        out.push_back(s);
    return out;
}

inline std::vector<PatientData> patientsOf(THolterDatabase& db)
{
    std::vector<PatientData> out;
    PatientData p;
    for (bool f = db.firstPatient(p); f; f = db.nextPatient(p))
        out.push_back(p);
    return out;
}

class ScopedTypeLabels {
public:
    ScopedTypeLabels()
    {
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
    }
    ~ScopedTypeLabels() { TBeatClassification::clearBasicTypeLabels(); }
    ScopedTypeLabels(const ScopedTypeLabels&) = delete;
    ScopedTypeLabels& operator=(const ScopedTypeLabels&) = delete;
};
