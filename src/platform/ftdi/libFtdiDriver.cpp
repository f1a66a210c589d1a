#include "platform/ftdi/libFtdiDriver.h"

#include <QtGlobal>

#include <ftdi.h>
#include <libusb.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <unistd.h>

namespace holter::ftdi {
namespace {

// A single USB transfer waits this long at most, so that the read loop sees
// its deadline and an abort in time.
constexpr int kSliceTimeoutMs = 100;

class LibFtdiPort final : public IFtdiPort {
public:
    explicit LibFtdiPort(ftdi_context* ctx) : ctx(ctx) { ctx->usb_read_timeout = kSliceTimeoutMs; }
    ~LibFtdiPort() override
    {
        ftdi_usb_close(ctx);
        ftdi_free(ctx);
    }
    LibFtdiPort(const LibFtdiPort&) = delete;
    LibFtdiPort& operator=(const LibFtdiPort&) = delete;

    Status read(uint8_t* buffer, uint32_t wanted, uint32_t& received) override
    {
        return readWithDeadline([this](uint8_t* b, int n) { return ftdi_read_data(ctx, b, n); }, buffer,
                                wanted, readTimeoutMs, aborted, received);
    }
    Status write(const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        written = 0;
        const int rc = ftdi_write_data(ctx, buffer, static_cast<int>(n));
        if (rc < 0)
            return rc;
        written = static_cast<uint32_t>(rc);
        return kOk;
    }
    Status purge(uint32_t mask) override
    {
        // tciflush/tcoflush name the buffers from the host's side; the
        // deprecated purge calls of older releases had them the other way.
        if ((mask & kPurgeRx) != 0)
            if (const int rc = ftdi_tciflush(ctx); rc < 0)
                return rc;
        if ((mask & kPurgeTx) != 0)
            if (const int rc = ftdi_tcoflush(ctx); rc < 0)
                return rc;
        return kOk;
    }
    Status setTimeouts(uint32_t readMs, uint32_t writeMs) override
    {
        readTimeoutMs = readMs;
        ctx->usb_write_timeout = static_cast<int>(writeMs);
        return kOk;
    }
    void abort() override { aborted = true; }

private:
    ftdi_context* ctx;
    uint32_t readTimeoutMs = 5000;
    std::atomic<bool> aborted{false};
};

// Owns a context until a port takes it over.
struct Context {
    ftdi_context* ctx = ftdi_new();
    ~Context()
    {
        if (ctx)
            ftdi_free(ctx);
    }
    ftdi_context* release() { return std::exchange(ctx, nullptr); }
};

// Declared after its context, so freed while the context still lives.
struct DeviceList {
    ftdi_device_list* head = nullptr;
    ~DeviceList() { ftdi_list_free(&head); }
};

// libftdi reports a refused open of the device node only as a failure;
// the node's access rights tell the two apart.
bool accessRefused(libusb_device* dev)
{
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(dev),
                  libusb_get_device_address(dev));
    return ::access(node, R_OK | W_OK) != 0 && errno == EACCES;
}

} // namespace

std::unique_ptr<IFtdiPort> LibFtdiDriver::open(int index, UsbId id, OpenFailure& failure)
{
    failure = OpenFailure::Other;
    Context context;
    if (!context.ctx)
        return nullptr;
    ftdi_context* ctx = context.ctx;
    DeviceList list;
    const int found = ftdi_usb_find_all(ctx, &list.head, id.vendor, id.product);
    ftdi_device_list* entry = list.head;
    for (int i = 0; entry && i < index; ++i)
        entry = entry->next;
    if (found <= index || index < 0 || !entry) {
        failure = OpenFailure::NotFound;
        return nullptr;
    }
    if (ftdi_usb_open_dev(ctx, entry->dev) < 0) {
        failure = accessRefused(entry->dev) ? OpenFailure::NoPermission : OpenFailure::Other;
        qWarning("USB recorder: %s", ftdi_get_error_string(ctx));
        return nullptr;
    }
    if (ftdi_set_baudrate(ctx, 9600) < 0 || ftdi_set_line_property(ctx, BITS_8, STOP_BIT_1, NONE) < 0
        || ftdi_setflowctrl(ctx, SIO_DISABLE_FLOW_CTRL) < 0 || ftdi_set_latency_timer(ctx, 16) < 0) {
        qWarning("USB recorder: %s", ftdi_get_error_string(ctx));
        ftdi_usb_close(ctx);
        return nullptr;
    }
    failure = OpenFailure::None;
    return std::make_unique<LibFtdiPort>(context.release());
}

} // namespace holter::ftdi
