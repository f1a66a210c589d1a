#pragma once
// The device files and IDs the recorders are reached through. The caller that
// holds the database reads them once and hands them to the device layer, so
// a recorder is opened with the settings its caller read and nothing else.
#include <string>

class THolterDatabase;

inline constexpr const char* kLpt1DeviceKey = "adquisition/lpt1Device";
inline constexpr const char* kLpt2DeviceKey = "adquisition/lpt2Device";
// The optional "vvvv:pppp" USB IDs of the recorder's converter; empty: the
// converter family's default IDs.
inline constexpr const char* kUsbDeviceKey = "adquisition/usbDevice";

// The stored texts as they are; the device layer checks them when it opens
// the device and falls back to its default for an empty or unusable one.
struct RecorderDeviceSettings {
    std::string lpt1Device;
    std::string lpt2Device;
    std::string usbDevice;
};

RecorderDeviceSettings storedDeviceSettings(THolterDatabase& db);
