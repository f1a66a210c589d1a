#pragma once
// The USB link over libftdi1.
#include "platform/ftdi/ftdiLink.h"

namespace holter::ftdi {

class LibFtdiDriver final : public IFtdiDriver {
public:
    // Enumerates the converters with those IDs (libftdi's own default IDs
    // when both are 0) and opens the index-th. Its kernel serial driver is
    // detached; the line is set as the recorder expects it (9600 baud, 8N1,
    // no flow control, 16 ms latency).
    std::unique_ptr<IFtdiPort> open(int index, UsbId id, OpenFailure& failure) override;
};

} // namespace holter::ftdi
