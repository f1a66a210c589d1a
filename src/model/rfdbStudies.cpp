// Study records, the study table "STUDIES" and the study files.
#include "model/rawFileHolterDatabase.h"
#include "model/rfdbRecords.h"
#include "model/signal.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"
#include "platform/xml.h"

#include <cstring>

namespace fs = std::filesystem;
using holter::xml::addTextElement;
using holter::xml::getElementText;
using holter::rfdb::readIdAttribute;
using holter::rfdb::readTextFields;
using holter::rfdb::writeTextFields;

// Each entry gives the XML tag, the StudyData member, a width and a trimmed flag. readTextFields
// and writeTextFields fit the text to that width both ways. The flag only trims on writing, so the
// patient and report fields lose surrounding spaces in the files while the signal fields keep
// theirs.
const std::array<RecordTextField<StudyData>, 19> kStudyTextFields = {{
    {"studyDateTime", &StudyData::studyDateTime, 16, false},
    {"recordingDateTime", &StudyData::recordingDateTime, 16, false},
    {"ECGSampleFormat", &StudyData::ECGSampleFormat, 50, false},
    {"ECGSamplingRate", &StudyData::ECGSamplingRate, 10, false},
    {"ECGChannels", &StudyData::ECGChannels, 10, false},
    {"ECGChannelNames", &StudyData::ECGChannelNames, 100, false},
    {"ECGResolution", &StudyData::ECGResolution, 10, false},
    {"ECGGainMin", &StudyData::ECGGainMin, 10, false},
    {"ECGGainMax", &StudyData::ECGGainMax, 10, false},
    {"patientAge", &StudyData::patientAge, 10, true},
    {"patientWeight", &StudyData::patientWeight, 10, true},
    {"patientHeight", &StudyData::patientHeight, 10, true},
    {"institutionName", &StudyData::institutionName, 50, true},
    {"doctorName", &StudyData::doctorName, 50, true},
    {"referringDoctorName", &StudyData::referringDoctorName, 50, true},
    {"treatment", &StudyData::treatment, 100, true},
    {"indication", &StudyData::indication, 100, true},
    {"comments", &StudyData::comments, 100, true},
    {"conclusion", &StudyData::conclusion, kWholeField, true},
}};

namespace {

// A word's position is the status number that studyStatusWord and studyStatusFromWord map to and
// from, so reordering these words changes what every stored status reads back as.
constexpr const char* kStatusWords[] = {"NEW_STUDY", "ACQUIRED_STUDY", "PROCESSED_STUDY"};

} // namespace

const char* studyStatusWord(int status)
{
    // A status outside 0..2 has no word; writeStudyElement reads the nullptr as "write no status
    // element".
    return status >= 0 && status <= 2 ? kStatusWords[status] : nullptr;
}

int studyStatusFromWord(const std::string& word)
{
    for (int status = 0; status <= 2; ++status)
        if (word == kStatusWords[status])
            return status;
    // Any word that matches none of the three, including a status element written by no one, reads
    // as INVALID_STUDY_STATUS rather than failing the record.
    return INVALID_STUDY_STATUS;
}

void applyChannelNames(const StudyData& record, TSignal& signal)
{
    const std::string names = holter::text::fitToWidth(record.ECGChannelNames, 100);
    size_t start = 0;
    // The names are "index=name" pieces ended by ';', e.g. "0=I;1=II;" names channel 0 "I" and
    // channel 1 "II". The `<=` lets a last piece without ';' still be read; a trailing empty piece
    // has no '=' and is skipped.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string piece = names.substr(start, end - start);
        start = end + 1;
        const size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        // leadingInt takes the number before '='. A piece whose index is outside the signal's
        // channels, or whose channel is null, names nothing.
        const int index = holter::numtext::leadingInt(piece);
        if (index >= 0 && index < signal.channelCount && signal.channels[index])
            signal.channels[index]->setName(piece.c_str() + equals + 1);
    }
}

std::string channelNamePair(int index, std::string_view name)
{
    // Any ';' is dropped from the name because it would end the piece when applyChannelNames reads
    // it back, e.g. (2, "V;5") gives "2=V5;". An '=' in the name is kept: the reader splits at the
    // first '=' only.
    std::string pair = holter::numtext::formatInt(index) + "=";
    for (char c : name)
        if (c != ';')
            pair += c;
    return pair + ";";
}

void TRawFileHolterDatabase::readStudyElement(pugi::xml_node element, StudyData& data)
{
    // A fresh record per element: nothing carries over from the one before.
    StudyData work;
    // A missing id reads as 0. An id or patientId that is not an integer throws ConversionError;
    // since `work` reaches `data` only at the end, that throw leaves `data` as it was, and the
    // table loaders skip the record.
    work.id = readIdAttribute(element);
    work.patientId = holter::numtext::parseInt(getElementText(element, "patientId"));
    work.status = studyStatusFromWord(getElementText(element, "status"));
    readTextFields(element, work, kStudyTextFields);
    data = std::move(work);
}

void TRawFileHolterDatabase::writeStudyElement(pugi::xml_node element, const StudyData& data)
{
    element.append_attribute("id") = holter::numtext::formatInt(data.id).c_str();
    addTextElement(element, "patientId", holter::numtext::formatInt(data.patientId));
    // With no status element written, the record reads back as INVALID_STUDY_STATUS.
    if (const char* word = studyStatusWord(data.status))
        addTextElement(element, "status", word);
    writeTextFields(element, data, kStudyTextFields);
}

void TRawFileHolterDatabase::loadStudyTable()
{
    const fs::path path = folder / "STUDIES";
    std::error_code ec;
    // A missing "STUDIES", or one whose existence cannot be checked, is rebuilt from the study
    // files instead of being read.
    if (!fs::exists(path, ec)) {
        rebuildStudyTable();
        return;
    }
    // True means a record was left out; studiesDamaged then makes the next saveStudyTable copy the
    // old file aside before replacing it.
    studiesDamaged = holter::rfdb::loadRecordTable(path, "study", studies, &TRawFileHolterDatabase::readStudyElement);
}

void TRawFileHolterDatabase::rebuildStudyTable(bool damaged)
{
    // Everything is read before the table changes: a half-read folder would
    // save an index without the studies it missed.
    std::vector<StudyData> found;
    for (const std::string& name : holter::fsutil::listFilesChecked(folder, ".study")) {
        if (!name.ends_with(".study"))
            continue;  // only our own lower-case names: the other files of a study are opened by them
        StudyData record;
        try {
            // An unparsable file (false) and a record with a non-integer number (ConversionError)
            // are both left out of the rebuilt table, so one bad study file does not stop the
            // rebuild.
            if (readStudyFile(folder / name, record))
                found.push_back(std::move(record));
        } catch (const holter::ConversionError&) {
        }
    }
    if (damaged)
        setAside(folder / "STUDIES");
    studies = std::move(found);
    studiesDamaged = false;
    saveStudyTable();
}

std::string TRawFileHolterDatabase::studyTableBytes()
{
    pugi::xml_document doc;
    pugi::xml_node root = holter::xml::newDocument(doc, "studyTable");
    root.append_attribute("version") = "1";
    StudyData record;
    // The table is walked through firstStudy and nextStudy, so these bytes are exactly what the
    // record save compares with the file on disk to tell whether the index holds a record.
    for (bool found = firstStudy(record); found; found = nextStudy(record))
        writeStudyElement(root.append_child("study"), record);
    return holter::xml::toBytes(doc);
}

void TRawFileHolterDatabase::saveStudyTable(holter::fsutil::FolderSync folderSync)
{
    // The bytes are built before anything is copied or replaced. The flag is cleared before the
    // replace, so the aside copy is made once even if the replace then fails.
    const std::string bytes = studyTableBytes();
    if (studiesDamaged) {
        copyAside(folder / "STUDIES");
        studiesDamaged = false;
    }
    holter::fsutil::atomicReplace(folder / "STUDIES", bytes, folderSync);
}

bool TRawFileHolterDatabase::readStudyFile(const fs::path& path, StudyData& data)
{
    pugi::xml_document doc;
    try {
        holter::xml::parseFile(doc, path);
    } catch (const holter::XmlParseError&) {
        // Only a parse failure gives false; a ConversionError from readStudyElement reaches the
        // caller.
        return false;
    }
    readStudyElement(doc.document_element(), data);
    return true;
}

void TRawFileHolterDatabase::writeStudyFile(const fs::path& path, const StudyData& data)
{
    holter::fsutil::atomicReplace(path, studyFileBytes(data));
}
