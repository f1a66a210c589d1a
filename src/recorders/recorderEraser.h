#pragma once
// Erasing a USB recorder or a memory card, as the erase dialog asks for it.
// Each operation creates its device (whose constructor throws DeviceError
// with the device's message when the recorder or the card is not there),
// erases, deletes the device and answers whether the recording is gone.
class IRecorderEraser {
public:
    virtual ~IRecorderEraser() = default;
    virtual bool eraseUSBRecorder() = 0;
    virtual bool eraseMemoryCardRecorder() = 0;
};
