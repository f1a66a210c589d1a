// Construction, cursors, numbering and the default report options of the
// file-backed study database.
#include "model/holterReportData.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rfdbRecords.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/settings.h"

#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace fs = std::filesystem;

THolterDatabase* HolterDatabase = nullptr;

fs::path defaultDatabaseFolder()
{
    const fs::path beside = holter::fsutil::executableDir() / "HOLTER.DB";
    std::error_code ec;
    fs::create_directory(beside, ec);
    if (fs::is_directory(beside, ec) && ::access(beside.c_str(), W_OK) == 0)
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(data.toStdString()) / "Mirovanta Holter 3" / "HOLTER.DB";
}

TRawFileHolterDatabase::TRawFileHolterDatabase(const fs::path& folder_, const fs::path& settingsPath)
    : folder(folder_)
{
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows in the file operations below
    config = std::make_unique<holter::Settings>(settingsPath);

    // A damaged table is set aside and rebuilt from the files it indexes:
    // starting it empty would hand out numbers that are still in use.
    try {
        loadStudyTable();
    } catch (const holter::XmlParseError&) {
        setAside(folder / "STUDIES");
        rebuildStudyTable();
    }
    try {
        loadPatientTable();
    } catch (const holter::XmlParseError&) {
        setAside(folder / "PATIENTS");
        rebuildPatientTable();
    }
    try {
        loadHeadings();
    } catch (const holter::XmlParseError&) {
        // The zero-byte file of a first start; the list stays empty. A damaged
        // file is kept as it is until the next save sets it aside.
        std::error_code ec;
        headingsDamaged = fs::file_size(folder / "HEADINGS", ec) > 0 && !ec;
    }
    openDefaultReportOptions();
}

TRawFileHolterDatabase::~TRawFileHolterDatabase()
{
    try {
        saveDefaultReportOptions();
    } catch (...) {
        // Destructors never throw; callers that care save first.
    }
    releaseOpenStudies();
}

void TRawFileHolterDatabase::openDefaultReportOptions()
{
    const std::string path = (folder / "DefaultReportOptions").string();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        try {
            defaultReportOptions = std::make_unique<TXmlFileHolterReportData>(path, false);
            return;
        } catch (const holter::XmlParseError&) {
            setAside(path);
        }
    }
    defaultReportOptions = std::make_unique<TXmlFileHolterReportData>(path, true);
}

void TRawFileHolterDatabase::saveDefaultReportOptions()
{
    if (defaultReportOptions)
        defaultReportOptions->save();
}

void TRawFileHolterDatabase::setAside(const fs::path& path)
{
    fs::path target = path;
    target += ".bad";
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n) {
        target = path;
        target += ".bad." + std::to_string(n);
    }
    holter::fsutil::replaceFile(path, target);
}

fs::path TRawFileHolterDatabase::studyFilePath(int studyId, const char* extension) const
{
    char stem[16];
    std::snprintf(stem, sizeof stem, "%08d", studyId);
    return folder / (std::string(stem) + extension);
}

bool TRawFileHolterDatabase::firstStudy(StudyData& data)
{
    return holter::rfdb::cursorFirst(studies, studyCursor, data);
}

bool TRawFileHolterDatabase::nextStudy(StudyData& data)
{
    return holter::rfdb::cursorNext(studies, studyCursor, data);
}

bool TRawFileHolterDatabase::firstPatient(PatientData& data)
{
    return holter::rfdb::cursorFirst(patients, patientCursor, data);
}

bool TRawFileHolterDatabase::nextPatient(PatientData& data)
{
    return holter::rfdb::cursorNext(patients, patientCursor, data);
}

int TRawFileHolterDatabase::newStudyNumber()
{
    int highest = 0;
    StudyData record;
    for (bool found = firstStudy(record); found; found = nextStudy(record))
        highest = std::max(highest, record.id);
    // A number whose files are still on disk (a damaged index, a failed
    // delete) would overwrite them.
    if (highest == INT_MAX)
        throw holter::ModelError("TRawFileHolterDatabase::newStudyNumber : no quedan números de estudio");
    int number = highest + 1;
    auto taken = [this](int n) {
        std::error_code ec;
        for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
            if (fs::exists(studyFilePath(n, ext), ec))
                return true;
        return false;
    };
    while (taken(number)) {
        if (number == INT_MAX)
            throw holter::ModelError("TRawFileHolterDatabase::newStudyNumber : no quedan números de estudio");
        ++number;
    }
    return number;
}

int TRawFileHolterDatabase::newPatientNumber()
{
    // Studies keep the number of a deleted patient; a new patient must not
    // inherit them.
    int highest = 0;
    PatientData patient;
    for (bool found = firstPatient(patient); found; found = nextPatient(patient))
        highest = std::max(highest, patient.id);
    StudyData study;
    for (bool found = firstStudy(study); found; found = nextStudy(study))
        highest = std::max(highest, study.patientId);
    if (highest == INT_MAX)
        throw holter::ModelError("TRawFileHolterDatabase::newPatientNumber : no quedan números de paciente");
    return highest + 1;
}

void TRawFileHolterDatabase::setDefaultReportOption(const std::string& key, const std::string& value)
{
    defaultReportOptions->setOption(key, value);
}

std::string TRawFileHolterDatabase::getDefaultReportOption(const std::string& key)
{
    return defaultReportOptions->getOption(key);
}
