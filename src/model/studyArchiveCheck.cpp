/*
 * Decides whether an archived study's contents may be loaded, before its files enter the database.
 * The ECG header gives the format, meaning the channels and sampling rate. whyNotLoadable checks,
 * in order, the record, the header, whether the two agree and the recording length. It then checks
 * every entry's size against a bound derived from that format and the ECG's size, and returns a
 * translated reason, or "" when all pass. boundOf gives the same per-extension bounds, or 0 when
 * the header names no stored format. whyClassesNotLoadable reads a staged class file through the
 * raw-file signal, beat list and classification to see whether it is damaged.
 */
#include "model/studyArchiveCheck.h"

#include "model/ecgHeader.h"
#include "model/holterEvent.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyArchive.h"

#include "platform/dateText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/xml.h"

#include <algorithm>

namespace holter::studyarchive {

namespace {

struct Format {
    int channels = 0;
    int samplingRate = 0;
};

int parsedOr(const std::string& text, int otherwise)
{
    try {
        return numtext::parseInt(text);
    } catch (const ConversionError&) {
        return otherwise;
    }
}

std::string reason(const char* msgid)
{
    return i18n::translateFormat(i18n::kDefaultDomain, msgid);
}

std::string reason(const char* msgid, const std::string& file)
{
    return i18n::fillIn(i18n::translateFormat(i18n::kDefaultDomain, msgid), {file});
}

// The format the header names, when it reads, names its patient and gives
// its channels, rate and resolution as numbers; whether the workstation
// stores studies of that format is another question (formatRefusal).
std::optional<Format> namedFormat(const StudyContents& c)
{
    pugi::xml_document doc;
    if (!ecgheader::parse(c.ecgHeader, doc))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    try {
        const ecgheader::StudyFields f = ecgheader::readStudyFields(root);
        const Format format{parsedOr(f.channels, 0), parsedOr(f.samplingRate, 0)};
        // The resolution must be a bit count from 1 to 30; unreadable numbers parse as 0 and fail
        // the lower bounds.
        if (!ecgheader::patientElement(root) || format.channels < 1 || format.samplingRate < 1
            || parsedOr(f.resolution, 0) < 1 || parsedOr(f.resolution, 0) > 30)
            return std::nullopt;
        return format;
    } catch (const ConversionError&) {
        return std::nullopt;  // a study or patient number that is no number
    }
}

// The format the header names, when the workstation stores studies of it.
std::optional<Format> headerFormat(const StudyContents& c)
{
    const std::optional<Format> format = namedFormat(c);
    if (!format || !isStoredFormat(format->channels, format->samplingRate))
        return std::nullopt;
    return format;
}

// Why no study of that format comes from this workstation, naming the
// figure and its value, or "".
std::string formatRefusal(const Format& f)
{
    // namedFormat has already required at least one channel, so past this test the channel count
    // is stored and only the sampling rate can be refused.
    if (f.channels > kMaxChannels)
        return i18n::fillIn(i18n::translateFormat(i18n::kDefaultDomain,
                                                  "su ECG declara %s canales, y un estudio tiene como máximo %s"),
                            {std::to_string(f.channels), std::to_string(kMaxChannels)});
    if (!isStoredFormat(f.channels, f.samplingRate))
        return i18n::fillIn(i18n::translateFormat(i18n::kDefaultDomain,
                                                  "su ECG declara una frecuencia de muestreo de %s Hz, y un "
                                                  "estudio se graba a 100 o 250 Hz"),
                            {std::to_string(f.samplingRate)});
    return {};
}

// The record's format matches the header's; a resolution the record leaves
// empty is the header's to give.
bool agrees(const StudyData& record, const std::string& headerText, const Format& format)
{
    pugi::xml_document doc;
    // The parse result is not checked here; its one caller reaches this point only after
    // namedFormat has parsed the same text.
    ecgheader::parse(headerText, doc);
    const ecgheader::StudyFields f = ecgheader::readStudyFields(doc.document_element());
    // Unreadable record values parse as -1, which never equals the header's figures, all of which
    // namedFormat required to be at least 1.
    return parsedOr(record.ECGChannels, -1) == format.channels
           && parsedOr(record.ECGSamplingRate, -1) == format.samplingRate
           && (record.ECGResolution.empty() || parsedOr(record.ECGResolution, -1) == parsedOr(f.resolution, 0));
}

std::uint64_t sizeOf(const StudyContents& c, const char* extension)
{
    const auto it = c.sizes.find(extension);
    return it == c.sizes.end() ? 0 : it->second;
}

// Whole frames of samples after the header area.
std::uint64_t recordingFrames(const StudyContents& c, const Format& f)
{
    const std::uint64_t ecg = sizeOf(c, ".ecg");
    // An ECG no larger than its header area holds no frames.
    const std::uint64_t samples = ecg > ecgheader::kHeaderSize ? ecg - ecgheader::kHeaderSize : 0;
    // One byte per sample per channel, so the bytes of a partial frame are dropped: the header
    // area plus 2160000 bytes at 3 channels make 720000 frames, 48 minutes at 250 Hz.
    return samples / static_cast<std::uint64_t>(f.channels);
}

double recordingSeconds(const StudyContents& c, const Format& f)
{
    return static_cast<double>(recordingFrames(c, f)) / f.samplingRate;
}

std::uint64_t bound(const StudyContents& c, const Format& f, const std::string& extension)
{
    const double seconds = recordingSeconds(c, f);
    const auto recordSize = static_cast<std::uint64_t>(TRawFileBeatList::recordSizeFor(f.channels));
    if (extension == ".ecg")
        return maxEcgBytes(c.ecgHeader);
    if (extension == ".beats")
        return recordSize * static_cast<std::uint64_t>(TRawFileBeatList::mostBeats(seconds));
    if (extension == ".class") {
        // Each beat in one class, and no class without a beat but the two
        // special ones: a record per class with its template and sums.
        const std::uint64_t beats = sizeOf(c, ".beats") / recordSize;
        // A template spans half a second: 125 samples at 250 Hz, 50 at 100 Hz.
        const auto templateLength = static_cast<std::uint64_t>(f.samplingRate * (0.1 + 0.4));
        const std::uint64_t record = 92 + (8 * templateLength + 20) * static_cast<std::uint64_t>(f.channels);
        // 4 bytes of index per beat plus one record per class. At 3 channels and 250 Hz a record
        // is 92 + 1020 x 3 = 3152 bytes, so 1000 beats allow 4000 + 1002 x 3152 = 3162304 bytes.
        return 4 * beats + (beats + 2) * record;
    }
    if (extension == ".events")
        return TRawFileHolterEventList::kRecordSize
               * static_cast<std::uint64_t>(TRawFileHolterEventList::mostEvents(seconds));
    // .study and .report keep their fixed caps.
    return maxEntryBytes(extension);
}

} // namespace

std::string whyNotLoadable(const StudyContents& c)
{
    // The first failing check gives the reason, so later checks rely on earlier ones: that there
    // is a record, an ECG, a readable header and a stored format.
    if (!c.record || c.record->status == INVALID_STUDY_STATUS)
        return reason(i18n::textId("su registro de estudio no se puede leer"));
    if (!c.sizes.contains(".ecg"))
        return reason(i18n::textId("no tiene archivo de ECG"));
    const std::optional<Format> format = namedFormat(c);
    // An ECG shorter than its header area is refused as an unreadable header too.
    if (!format || sizeOf(c, ".ecg") < ecgheader::kHeaderSize)
        return reason(i18n::textId("el encabezado de su ECG no se puede leer"));
    if (std::string why = formatRefusal(*format); !why.empty())
        return why;
    if (!agrees(*c.record, c.ecgHeader, *format))
        return reason(i18n::textId("el encabezado de su ECG no coincide con su registro de estudio"));
    if (const std::uint64_t frames = recordingFrames(c, *format);
        frames > kMaxRecordingSeconds * static_cast<std::uint64_t>(format->samplingRate)) {
        // Rounded up: a recording a frame too long does not read as 48:00:00.
        const auto seconds = static_cast<qint64>((frames + format->samplingRate - 1) / format->samplingRate);
        return i18n::fillIn(i18n::translateFormat(i18n::kDefaultDomain,
                                                  "su ECG dura %s, y un estudio dura como máximo %s horas"),
                            {hoursMinutesSeconds(seconds).toStdString(), std::to_string(kMaxRecordingSeconds / 3600)});
    }
    // A processed study opens only over its beats; first, as the class
    // file's bound is counted from them.
    if (c.record->status == PROCESSED_STUDY && !c.sizes.contains(".beats"))
        return reason(i18n::textId("es un estudio procesado y no tiene su archivo %s"), fileName(c.record->id, ".beats"));
    for (const auto& [extension, size] : c.sizes) {
        // Any entry over its bound refuses the study; the message names the file under the
        // record's study number.
        if (size > bound(c, *format, extension))
            return reason(i18n::textId("su archivo %s es más grande de lo que su grabación permite"),
                          fileName(c.record->id, extension));
    }
    // A beat file that is not a whole number of records is refused even within its bound.
    if (sizeOf(c, ".beats") % static_cast<std::uint64_t>(TRawFileBeatList::recordSizeFor(format->channels)) != 0)
        return reason(i18n::textId("su archivo %s está dañado"), fileName(c.record->id, ".beats"));
    return {};
}

std::uint64_t boundOf(const StudyContents& c, const std::string& extension)
{
    // 0 for every extension when the header does not give a stored format.
    const std::optional<Format> format = headerFormat(c);
    return format ? bound(c, *format, extension) : 0;
}

std::string whyClassesNotLoadable(const StudyContents& c, const std::filesystem::path& ecg,
                                  const std::filesystem::path& beats, const std::filesystem::path& classes,
                                  const std::string& name)
{
    const std::optional<Format> format = headerFormat(c);
    std::error_code ec;
    // With no stored format, or no class file (including one whose existence cannot be checked),
    // there is nothing to report.
    if (!format || !std::filesystem::exists(classes, ec))
        return {};
    // The staged ECG is opened as one signed byte per sample, starting after the header area.
    TRawFileSignal<signed char> signal(ecg.string(), format->channels, format->samplingRate,
                                       static_cast<int>(ecgheader::kHeaderSize), 0);
    std::unique_ptr<TRawFileBeatList> list;
    // Without a beat file the classification is read with no beat list.
    if (std::filesystem::exists(beats, ec))
        list = std::make_unique<TRawFileBeatList>(&signal, beats.string(), 0);
    TRawFileBeatClassification read(&signal, list.get(), classes.string(), 0);
    read.discard();
    // Only the damaged state decides; the caller's name, not the staged path, goes into the
    // reason.
    return read.isDamaged() ? reason(i18n::textId("su archivo %s está dañado"), name) : std::string();
}

} // namespace holter::studyarchive
