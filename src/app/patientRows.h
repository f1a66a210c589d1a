#pragma once
// The rows of the patient list and their order for a clicked column.
#include <QString>

#include <array>
#include <vector>

class THolterDatabase;

namespace holter {

struct PatientRow {
    int id = 0;
    // "N°", "Apellido", "Nombre", "Historia Clínica" as shown.
    std::array<QString, 4> cells;
};

// Every patient in the database's order.
std::vector<PatientRow> readPatientRows(THolterDatabase& database);

// Positive when `a` goes after `b`: numbers by value in column 0, the other
// columns as texts with only a to z folded.
int comparePatientRows(const PatientRow& a, const PatientRow& b, int column);

// The numbers of the studies that refer to a patient, in the database's
// order, whatever their state: such a patient must stay.
std::vector<int> studiesOfPatient(THolterDatabase& database, int patientId);

// Ascending only: a second click on a column sorts the same way again.
void sortPatientRows(std::vector<PatientRow>& rows, int column);

} // namespace holter
