#pragma once
// The fixed-size record of one patient as the patient table holds it.
#include "model/studyData.h"

#include <map>
#include <string>

struct PatientData {
    int id = 0;
    std::string name;           // 50
    std::string surname;        // 50
    std::string gender;         // 10
    std::string birthDate;      // 16
    std::string personID;       // 50
    std::string hospitalID;     // 50
    std::string socialSecurity; // 50
    std::string address;        // 50
    std::string city;           // 50
    std::string state;          // 50
    std::string phoneNumber;    // 50
    // Added by an import whose study is not stored as acquired yet: a start
    // that finds such a patient without a study removes it (an import cut
    // short must not leave it behind, nor a second one at the next import).
    // Kept in the patient table only, as an attribute older builds ignore.
    bool importPending = false;

    bool operator==(const PatientData&) const = default;
};

// The eleven text fields in file order; all trimmed when written.
extern const std::array<RecordTextField<PatientData>, 11> kPatientTextFields;

// Copies the eleven fields into a study's properties as "patient/" and the
// field's tag ("patient/name" .. "patient/phoneNumber"), where the ECG
// header and the report read them.
void copyPatientProperties(std::map<std::string, std::string>& properties, const PatientData& patient);
