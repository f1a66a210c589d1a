#pragma once
// Helpers for the database tests: the tables as the cursors walk them, and
// the type labels that the special beat classes need.
#include "model/rawFileHolterDatabase.h"
#include "support/typeLabels.h"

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
