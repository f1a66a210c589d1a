#include "recorders/memoryCardHolterDevice.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/removableDrives.h"
#include "platform/stdioFile.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "HOLTER.ECG";
constexpr uint32_t kUnused = 0xFFFFFFFFu;
constexpr uint32_t kNotEvent = 0x80000000u;
constexpr uint32_t kBatteryMark = 0x10000000u;
constexpr uint32_t kSampleIndex = 0x0FFFFFFFu;
// Rates beyond any recorder's are a damaged header, not a time base.
constexpr int kMaxRate = 10000;

struct HeaderField {
    const char* key;
    int offset;
    int width;
};

constexpr HeaderField kFields[] = {
    {"version", 0, 4},       {"sampling_rate", 4, 6}, {"channel_count", 10, 4}, {"bits_per_sample", 14, 4},
    {"resolution", 18, 4},   {"rf", 22, 4},           {"gain", 26, 4},          {"date", 30, 11},
    {"serial_number", 41, 10}, {"model", 51, 6},      {"comments", 57, 76},     {"checksum", 133, 11},
    {"battery_factor", 144, 8}, {"battery_load", 152, 8},
};

// The high bit goes first, so that 0x80 ends the text like a NUL.
std::string fieldText(const uint8_t* header, const HeaderField& f)
{
    std::string text;
    for (int i = 0; i < f.width; ++i) {
        const char c = static_cast<char>(header[f.offset + i] & 0x7F);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

std::string twoDigits(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

TMemoryCardHolterDevice::TMemoryCardHolterDevice()
{
    findCard();
    readHeader();
    readDateAndLength();
    readMarkedTime();
}

void TMemoryCardHolterDevice::findCard()
{
    for (const holter::DriveRoot& root : holter::removableDrives().listRoots()) {
        if (!root.removable)
            continue;
        // Card file systems may show the name in lower case.
        std::vector<fs::path> candidates;
        std::error_code ec;
        for (fs::directory_iterator it(root.mountPoint, ec), end; !ec && it != end; it.increment(ec))
            if (holter::text::equalsNoCase(it->path().filename().string(), kFileName))
                candidates.push_back(it->path());
        std::sort(candidates.begin(), candidates.end());
        for (const fs::path& candidate : candidates) {
            holter::StdioFile file;
            if (file.open(candidate.string(), "rb")) {
                path = candidate.string();
                return;
            }
        }
    }
    throw holter::DeviceError(
        holter::i18n::tr("No se encontró ningún dispositivo removible o tarjeta de memoria con grabación Holter."));
}

void TMemoryCardHolterDevice::readHeader()
{
    format = SignalFormat{3, 250, 1, 8, -4.0, 4.0};
    properties["device_type"] = "memory card";
    uint8_t header[kHeaderSize] = {};
    holter::StdioFile file;
    if (file.open(path, "rb"))
        file.read(header, sizeof header);
    for (const HeaderField& f : kFields)
        properties[f.key] = fieldText(header, f);
    const int rate = holter::numtext::leadingInt(properties["sampling_rate"]);
    if (rate >= 1 && rate <= kMaxRate)
        format.samplingRate = rate;
    double gain = holter::numtext::leadingDouble(properties["gain"]);
    if (!(gain > 0.0))
        gain = 2.0;
    format.minValue = -gain;
    format.maxValue = gain;
}

void TMemoryCardHolterDevice::readDateAndLength()
{
    // The start comes from the birth time only: the modification time marks
    // the end of the recording.
    if (const auto created = holter::removableDrives().creationTime(path)) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", created->year, created->month, created->day,
                      created->hour, created->minute, created->second);
        recordingDate = text;
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size >= static_cast<uintmax_t>(kDataOffset))
        recordingDuration = static_cast<double>(
            (size - kDataOffset) / static_cast<uintmax_t>(format.channelCount * format.samplingRate * format.bytesPerSample));
    const int minutes = static_cast<int>(recordingDuration / 60);
    properties["recording_length"] = std::to_string(minutes / 60) + ":" + twoDigits(minutes % 60) + " horas";
}

std::vector<uint32_t> TMemoryCardHolterDevice::readEventTable() const
{
    holter::StdioFile file;
    if (!file.open(path, "rb"))
        return {};
    uint8_t bytes[kEventEntries * 4];
    std::fill(std::begin(bytes), std::end(bytes), 0xFF);
    if (file.seek(kHeaderSize))
        file.read(bytes, sizeof bytes);
    std::vector<uint32_t> entries(kEventEntries);
    for (int i = 0; i < kEventEntries; ++i)
        entries[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16
                     | uint32_t(bytes[4 * i + 3]) << 24;
    return entries;
}

void TMemoryCardHolterDevice::readMarkedTime()
{
    batteryMarkTime = 0.0;
    batteryExhausted = false;
    for (const uint32_t e : readEventTable()) {
        if (e == kUnused || (e & kBatteryMark) == 0)
            continue;
        if (batteryMarkTime == 0.0)
            batteryMarkTime = double(e & kSampleIndex) / format.samplingRate;
        // A battery mark that is no patient event is the recorder's own
        // record of where it stopped for want of charge.
        if ((e & kNotEvent) != 0) {
            batteryExhausted = true;
            return;
        }
    }
}

int TMemoryCardHolterDevice::readEvents(double* times) const
{
    int n = 0;
    for (const uint32_t e : readEventTable())
        if (e != kUnused && (e & kNotEvent) == 0)
            times[n++] = double(e & kSampleIndex) / format.samplingRate;
    return n;
}

bool TMemoryCardHolterDevice::deleteRecording()
{
    return holter::removableDrives().removeFile(path);
}

const char* TMemoryCardHolterDevice::getProperty(const char* key) const
{
    const auto it = properties.find(key ? key : "");
    return it == properties.end() ? "" : it->second.c_str();
}
