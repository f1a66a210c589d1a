#include "platform/ftdi/ftdiLink.h"

#include "platform/clock.h"
#include "platform/ftdi/libFtdiDriver.h"

#include <charconv>

namespace holter::ftdi {
namespace {

std::atomic<IFtdiDriver*> installed{nullptr};

bool parseHex4(std::string_view text, int& value)
{
    if (text.size() != 4)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::optional<UsbId> parseUsbId(std::string_view text)
{
    if (text.empty())
        return UsbId{};
    UsbId id;
    if (text.size() != 9 || text[4] != ':' || !parseHex4(text.substr(0, 4), id.vendor)
        || !parseHex4(text.substr(5), id.product))
        return std::nullopt;
    return id;
}

IFtdiDriver& driver()
{
    static LibFtdiDriver libftdi;
    IFtdiDriver* d = installed.load();
    return d ? *d : libftdi;
}

IFtdiDriver* setDriver(IFtdiDriver* d)
{
    return installed.exchange(d);
}

Status readWithDeadline(const std::function<int(uint8_t* buffer, int n)>& slice, uint8_t* buffer,
                        uint32_t wanted, uint32_t timeoutMs, const std::atomic<bool>& aborted,
                        uint32_t& received)
{
    IClock& c = clock();
    const int64_t deadline = c.milliseconds() + timeoutMs;
    received = 0;
    while (received < wanted && !aborted) {
        const int got = slice(buffer + received, static_cast<int>(wanted - received));
        if (got < 0)
            return got;
        received += static_cast<uint32_t>(got);
        if (received == wanted || c.milliseconds() >= deadline)
            break;
        if (got == 0)
            c.sleep(1);
    }
    return kOk;
}

} // namespace holter::ftdi
