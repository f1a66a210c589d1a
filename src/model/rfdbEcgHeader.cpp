// The ECG file header of a study, built from the open study and read back
// into study and patient records.
#include "model/ecgHeader.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"

#include "platform/check.h"
#include "platform/textcodec.h"

namespace fs = std::filesystem;
using holter::text::fitToWidth;

std::string TRawFileHolterDatabase::buildEcgHeader(THolterStudy* study)
{
    // Both the study and its signal are required, since the signal's format goes into the header.
    HOLTER_CHECK(study && study->signal, "rfdbEcgHeader");
    return holter::ecgheader::build(study->id, study->patientId, study->properties, study->deviceProperties,
                                    study->studyDateTime, study->recordingDateTime,
                                    holter::ecgheader::formatOf(*study->signal));
}

void TRawFileHolterDatabase::writeEcgHeader(TRawFileSignal<signed char>& signal, const std::string& text)
{
    // The length counts the terminating null, so a 100-character header writes 101 bytes.
    signal.writeHeader(text.c_str(), static_cast<int>(text.size()) + 1);
}

void TRawFileHolterDatabase::readEcgHeader(const fs::path& path, StudyData& data, PatientData& patient)
{
    pugi::xml_document doc;
    // A header that does not parse leaves both records exactly as they were.
    if (!holter::ecgheader::parse(holter::ecgheader::readText(path), doc))
        return;
    const pugi::xml_node root = doc.document_element();
    // Everything is read before either record changes.
    const holter::ecgheader::StudyFields f = holter::ecgheader::readStudyFields(root);
    PatientData readPatient;
    readPatientElement(holter::ecgheader::patientElement(root), readPatient);

    // Widths match the record field widths used when creating and saving a study, such as 16 for
    // dates and 100 for channel names.
    data.id = f.studyId;
    data.patientId = f.patientId;
    data.studyDateTime = fitToWidth(f.studyDateTime, 16);
    data.recordingDateTime = fitToWidth(f.recordingDateTime, 16);
    data.ECGSampleFormat = fitToWidth(f.sampleFormat, 50);
    data.ECGSamplingRate = fitToWidth(f.samplingRate, 10);
    data.ECGChannels = fitToWidth(f.channels, 10);
    data.ECGResolution = fitToWidth(f.resolution, 10);
    data.ECGChannelNames = fitToWidth(f.channelNames, 100);
    data.ECGGainMin = fitToWidth(f.gainMin, 10);
    data.ECGGainMax = fitToWidth(f.gainMax, 10);
    data.patientAge = fitToWidth(f.patientAge, 10);
    data.patientWeight = fitToWidth(f.patientWeight, 10);
    data.patientHeight = fitToWidth(f.patientHeight, 10);
    data.institutionName = fitToWidth(f.institutionName, 50);
    data.doctorName = fitToWidth(f.doctorName, 50);
    data.referringDoctorName = fitToWidth(f.referringDoctorName, 50);
    // The header carries no treatment, indication, comments or conclusion. These are cleared so
    // that nothing left over from the caller's record survives.
    data.treatment.clear();
    data.indication.clear();
    data.comments.clear();
    data.conclusion.clear();
    // The caller's patient is replaced whole, never merged with what it held.
    patient = std::move(readPatient);
}
