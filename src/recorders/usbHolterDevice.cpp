#include "recorders/usbHolterDevice.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"

#include <QtGlobal>

#include <cstring>
#include <string_view>

using namespace holter::ftdi;

namespace {

constexpr uint8_t kStart = 0x01;
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kSendHeader = 0x04;
constexpr uint8_t kSendEvents = 0x05;
constexpr uint8_t kErase = 0xA5;
constexpr uint8_t kEraseProgress = '$';
constexpr int kEraseRun = 30;
constexpr uint32_t kTimeoutMs = 5000;
constexpr int kSettleMs = 500;
constexpr int kEventBlocks = 30;

struct HeaderField {
    const char* key;
    int offset;
    int width;
};

constexpr HeaderField kFields[] = {
    {"version", 0, 2},         {"sampling_rate", 2, 4}, {"channel_count", 6, 2}, {"bits_per_sample", 8, 2},
    {"resolution", 10, 2},     {"rf", 12, 4},           {"gain", 16, 4},         {"date", 20, 10},
    {"serial_number", 30, 10}, {"model", 40, 4},        {"comments", 44, 76},    {"checksum", 120, 8},
};

// The field's bytes up to its width or its first NUL, whichever comes first:
// the fields are not terminated, and a number read on past its width would
// take in the next field.
std::string fieldText(const uint8_t* header, const HeaderField& f)
{
    const char* begin = reinterpret_cast<const char*>(header + f.offset);
    return std::string(begin, strnlen(begin, static_cast<size_t>(f.width)));
}

uint32_t littleEndian(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

TUSBHolterDevice::TUSBHolterDevice(const RecorderDeviceSettings& devices)
{
    const std::string& idText = devices.usbDevice;
    std::optional<UsbId> id = parseUsbId(idText);
    if (!id) {
        qWarning("USB recorder: ignoring the device setting \"%s\" (expected vvvv:pppp)", idText.c_str());
        id = UsbId{};
    }
    OpenFailure failure = OpenFailure::None;
    port = driver().open(0, *id, failure);
    if (!port) {
        std::string message = holter::i18n::tr("No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)");
        if (failure == OpenFailure::NoPermission)
            message += "\n" + holter::i18n::tr("No hay permiso de acceso al dispositivo USB: instale la regla de udev "
                                               "de la grabadora (ver README, \"USB recorder access\").");
        throw holter::DeviceError(message);
    }
    port->setTimeouts(kTimeoutMs, kTimeoutMs);
    format = SignalFormat{3, 100, 1, 8, -4.0, 4.0};
    properties["device_type"] = "usb";
    readHeader();
}

TUSBHolterDevice::~TUSBHolterDevice() = default;

void TUSBHolterDevice::readHeader()
{
    writeCommand(kStop);
    holter::clock().sleep(kSettleMs);
    port->purge(kPurgeTx);
    port->purge(kPurgeRx);
    writeCommand(kSendHeader);
    uint8_t answer[kBlockSize] = {};
    uint32_t received = 0;
    if (port->read(answer, kBlockSize, received) != kOk || received < kHeaderSize)
        return;

    std::map<std::string, std::string> fields;
    for (const HeaderField& f : kFields) {
        fields[f.key] = fieldText(answer, f);
        properties[f.key] = holter::text::latin1ToUtf8(fields[f.key]);
    }
    const int rate = holter::numtext::leadingInt(fields["sampling_rate"]);
    double gain = holter::numtext::leadingDouble(fields["gain"]);
    const int stored = holter::numtext::leadingInt(fields["checksum"]);
    const std::string& version = fields["version"];
    if (!((version == "01" && rate == 100) || (version == "02" && rate == 250)))
        return;
    if (computeHeaderChecksum(answer) != stored) {
        port.reset();
        throw holter::DeviceError(holter::i18n::tr(
            "Los datos de configuración del dispositivo conectado no son válidos.Por favor, póngase en contacto "
            "con el servicio técnico."));
    }
    format.samplingRate = rate;
    if (!(gain > 0.0))
        gain = 4.0;
    format.minValue = -gain;
    format.maxValue = gain;
}

int TUSBHolterDevice::computeHeaderChecksum(const uint8_t* header)
{
    int sum = 0;
    for (int i = 0; i < 120; ++i)
        sum += header[i] & 0x7F;
    return sum;
}

int TUSBHolterDevice::getEventCapacity() const
{
    return format.samplingRate == 100 ? kBlockSize / 2 : kEventBlocks * kBlockSize / 4;
}

void TUSBHolterDevice::writeCommand(uint8_t command, uint32_t* written)
{
    uint32_t n = 0;
    port->write(&command, 1, n);
    if (written)
        *written = n;
}

int TUSBHolterDevice::readFull(uint8_t* buffer, uint32_t wanted)
{
    uint32_t received = 0;
    if (port->read(buffer, wanted, received) != kOk)
        return -1;
    return static_cast<int>(received);
}

bool TUSBHolterDevice::startDownload()
{
    port->purge(kPurgeRx);
    writeCommand(kStart);
    writeCommand(kStart);
    return true;
}

int TUSBHolterDevice::readBlock(void* buffer)
{
    return readFull(static_cast<uint8_t*>(buffer), kBlockSize);
}

bool TUSBHolterDevice::stopDownload()
{
    writeCommand(kStop);
    holter::clock().sleep(kSettleMs);
    port->purge(kPurgeRx);
    return true;
}

bool TUSBHolterDevice::eraseRecorder()
{
    writeCommand(kStop);
    writeCommand(kStop);
    holter::clock().sleep(kSettleMs);
    port->purge(kPurgeTx);
    uint32_t written = 0;
    for (int i = 0; i < 3; ++i)
        writeCommand(kErase, &written);
    port->purge(kPurgeRx);
    int run = 0;
    while (run < kEraseRun) {
        uint8_t byte = 0;
        // A read that brings nothing within its time-out is a recorder that
        // fell silent: waiting on would never end.
        if (readFull(&byte, 1) != 1)
            return false;
        run = byte == kEraseProgress ? run + 1 : 0;
    }
    return written == 1;
}

int TUSBHolterDevice::readEvents(double* times)
{
    writeCommand(kStop);
    holter::clock().sleep(kSettleMs);
    port->purge(kPurgeTx);
    port->purge(kPurgeRx);
    writeCommand(kSendEvents);
    const double unit = double(kBlockSize) / (format.samplingRate * format.channelCount * format.bytesPerSample);
    uint8_t block[kBlockSize];
    if (readFull(block, kBlockSize) != kBlockSize)
        return -1;
    int n = 0;
    if (format.samplingRate == 100) {
        for (int i = 0; i < kBlockSize / 2; ++i)
            if (const uint32_t e = littleEndian(block + 2 * i, 2); e != 0xFFFF)
                times[n++] = e * unit;
        return n;
    }
    for (int b = 0; b < kEventBlocks; ++b) {
        if (b > 0 && readFull(block, kBlockSize) != kBlockSize)
            break;
        for (int i = 0; i < kBlockSize / 4; ++i)
            if (const uint32_t e = littleEndian(block + 4 * i, 4); e != 0xFFFFFFFFu)
                times[n++] = e * unit;
    }
    return n;
}

const char* TUSBHolterDevice::getProperty(const char* key) const
{
    const auto it = properties.find(key ? key : "");
    return it == properties.end() ? "" : it->second.c_str();
}

void TUSBHolterDevice::abort()
{
    port->abort();
}
