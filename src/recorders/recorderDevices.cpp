/*
 * Reads the parallel-port and USB device texts from the database configuration, unchanged.
 */
#include "recorders/recorderDevices.h"

#include "model/holterDatabase.h"

RecorderDeviceSettings storedDeviceSettings(THolterDatabase& db)
{
    return {db.getConfig(kLpt1DeviceKey), db.getConfig(kLpt2DeviceKey), db.getConfig(kUsbDeviceKey)};
}
