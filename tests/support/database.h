#pragma once
// Helpers for the database tests: the tables as the cursors walk them, and
// the type labels that the special beat classes need.
#include "model/rawFileHolterDatabase.h"
#include "model/holterStudy.h"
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

// A one-channel study record of a patient in a state, stored and closed;
// its number.
inline int addStudyOf(THolterDatabase& db, int patientId, int status, const char* date = "20090616103000")
{
    StudyData d;
    d.patientId = patientId;
    d.studyDateTime = date;
    d.recordingDateTime = date;
    d.ECGSamplingRate = "250";
    d.ECGChannels = "1";
    d.ECGResolution = "8";
    d.status = status;
    THolterStudy* s = db.createStudy(d);
    const int id = s->id;
    db.closeStudy(s);
    return id;
}
