// Patient records and the patient table "PATIENTS".
#include "model/rawFileHolterDatabase.h"
#include "model/rfdbRecords.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// The patient table's mark of a patient whose import has not listed its study.
constexpr const char* kImportPending = "importPending";

} // namespace

const std::array<RecordTextField<PatientData>, 11> kPatientTextFields = {{
    {"name", &PatientData::name, 50, true},
    {"surname", &PatientData::surname, 50, true},
    {"gender", &PatientData::gender, 10, true},
    {"birthDate", &PatientData::birthDate, 16, true},
    {"personID", &PatientData::personID, 50, true},
    {"hospitalID", &PatientData::hospitalID, 50, true},
    {"socialSecurity", &PatientData::socialSecurity, 50, true},
    {"address", &PatientData::address, 50, true},
    {"city", &PatientData::city, 50, true},
    {"state", &PatientData::state, 50, true},
    {"phoneNumber", &PatientData::phoneNumber, 50, true},
}};

void copyPatientProperties(std::map<std::string, std::string>& properties, const PatientData& patient)
{
    for (const auto& f : kPatientTextFields)
        properties[std::string("patient/") + f.tag] = patient.*f.member;
}

void TRawFileHolterDatabase::readPatientElement(pugi::xml_node element, PatientData& data)
{
    PatientData work;
    work.id = holter::rfdb::readIdAttribute(element);
    holter::rfdb::readTextFields(element, work, kPatientTextFields);
    data = std::move(work);
}

void TRawFileHolterDatabase::writePatientElement(pugi::xml_node element, const PatientData& data)
{
    element.append_attribute("id") = holter::numtext::formatInt(data.id).c_str();
    holter::rfdb::writeTextFields(element, data, kPatientTextFields);
}

void TRawFileHolterDatabase::loadPatientTable()
{
    const fs::path path = folder / "PATIENTS";
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        rebuildPatientTable();
        return;
    }
    patientsDamaged = holter::rfdb::loadRecordTable(path, "patient", patients,
                                                    [](pugi::xml_node element, PatientData& data) {
                                                        readPatientElement(element, data);
                                                        data.importPending = element.attribute(kImportPending).as_bool();
                                                    });
}

void TRawFileHolterDatabase::rebuildPatientTable(bool damaged)
{
    std::vector<PatientData> found;
    for (const std::string& name : holter::fsutil::listFilesChecked(folder, ".ecg")) {
        if (!name.ends_with(".ecg"))
            continue;  // as for the study files
        PatientData record;
        try {
            if (readPatientFromEcg(folder / name, record))
                found.push_back(std::move(record));
        } catch (const holter::ConversionError&) {
            // A header without a usable patient number (a foreign file).
        }
    }
    if (damaged)
        setAside(folder / "PATIENTS");
    patients = std::move(found);
    patientsDamaged = false;
    savePatientTable();
}

void TRawFileHolterDatabase::relistDroppedPatients() noexcept
{
    if (!patientsDamaged)
        return;
    // A record that could not be read is no reason to lose the patient of a
    // study: its recording's header names the patient by the same number.
    DamagedPatientTable notice;
    for (const StudyData& study : studies) {
        if (std::any_of(patients.begin(), patients.end(),
                        [&](const PatientData& p) { return p.id == study.patientId; }))
            continue;
        PatientData patient;
        try {
            if (readPatientFromEcg(studyFilePath(study.id, ".ecg"), patient) && patient.id == study.patientId) {
                patients.push_back(patient);
                ++notice.recovered;
            }
        } catch (...) {
            // A header without a usable patient: the patient stays in the copy.
        }
    }
    try {
        notice.copy = asideName(folder / "PATIENTS");
        savePatientTable();
    } catch (...) {
        // Kept aside and saved at the next change of the table.
        notice.copy.clear();
    }
    damagedPatients = notice;
}

void TRawFileHolterDatabase::clearUnlistedImportPatients() noexcept
{
    bool changed = false;
    for (auto it = patients.begin(); it != patients.end();) {
        if (!it->importPending) {
            ++it;
            continue;
        }
        changed = true;
        const int id = it->id;
        if (std::any_of(studies.begin(), studies.end(), [id](const StudyData& s) { return s.patientId == id; })) {
            it->importPending = false;  // cut short after its study was stored
            ++it;
            continue;
        }
        qWarning("Removed patient %d, added by an import cut short before its study was stored", id);
        it = patients.erase(it);
    }
    // A table that cannot be saved now is cleared again at the next start.
    try {
        if (changed)
            savePatientTable();
    } catch (...) {
    }
}

bool TRawFileHolterDatabase::readPatientFromEcg(const fs::path& path, PatientData& data)
{
    holter::StdioFile f;
    if (!f.open(path.string(), "rb"))
        return false;  // left out of a rebuild, like a damaged header
    char header[4096];
    const size_t n = f.read(header, sizeof header);
    f.close();
    const size_t length = std::find(header, header + n, '\0') - header;

    pugi::xml_document doc;
    try {
        holter::xml::parseText(doc, std::string_view(header, length));
    } catch (const holter::XmlParseError&) {
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node patient = root.child("patient");
    if (!patient)
        return false;
    PatientData work;
    readPatientElement(patient, work);
    work.id = holter::numtext::parseInt(holter::xml::getElementText(root, "patientID"));
    data = std::move(work);
    return true;
}

void TRawFileHolterDatabase::savePatientTable()
{
    pugi::xml_document doc;
    pugi::xml_node root = holter::xml::newDocument(doc, "patientTable");
    root.append_attribute("version") = "1";
    PatientData record;
    for (bool found = firstPatient(record); found; found = nextPatient(record)) {
        pugi::xml_node element = root.append_child("patient");
        writePatientElement(element, record);
        if (record.importPending)
            element.append_attribute(kImportPending) = "true";
    }
    if (patientsDamaged) {
        copyAside(folder / "PATIENTS");
        patientsDamaged = false;
    }
    holter::xml::saveFile(doc, folder / "PATIENTS");
}

// The table in memory follows the file: a change the disk refused is taken
// back, so the lists never show a patient that is not stored and a second
// try does not store one twice.
void TRawFileHolterDatabase::savePatientsOrRestore(std::vector<PatientData> before)
{
    try {
        savePatientTable();
    } catch (...) {
        patients = std::move(before);
        throw;
    }
}

void TRawFileHolterDatabase::addPatient(PatientData& data)
{
    const int number = newPatientNumber();
    std::vector<PatientData> before = patients;
    patients.push_back(data);
    patients.back().id = number;
    savePatientsOrRestore(std::move(before));
    data.id = number;
}

void TRawFileHolterDatabase::updatePatient(const PatientData& data)
{
    const auto it = std::find_if(patients.begin(), patients.end(),
                                 [&](const PatientData& p) { return p.id == data.id; });
    std::vector<PatientData> before = patients;
    if (it != patients.end())
        *it = data;
    savePatientsOrRestore(std::move(before));
}

void TRawFileHolterDatabase::deletePatient(int patientId)
{
    // A study keeps its patient's number: without the patient it would stay
    // nameless for good.
    if (std::any_of(studies.begin(), studies.end(), [&](const StudyData& s) { return s.patientId == patientId; }))
        throw holter::ModelError("TRawFileHolterDatabase::deletePatient : el paciente tiene estudios");
    std::vector<PatientData> before = patients;
    const auto it = std::find_if(patients.begin(), patients.end(),
                                 [&](const PatientData& p) { return p.id == patientId; });
    if (it != patients.end())
        patients.erase(it);
    savePatientsOrRestore(std::move(before));
}

bool TRawFileHolterDatabase::findPatient(int patientId, PatientData& data)
{
    bool found = firstPatient(data);
    while (found && data.id != patientId)
        found = nextPatient(data);
    return found;
}
