#pragma once
// The parallel port of a recorder link "LPT1" or "LPT2", opened and claimed
// for the transfer or the erase that needs it. The device file of each name
// is a setting, because the kernel numbers ports in the order it finds them.
#include "platform/parport/parallelPort.h"
#include "recorders/recorderDevices.h"

#include <memory>
#include <string>

// The base address of "LPT1" or "LPT2" (without regard to case); throws
// DeviceError "port unsupported" (untranslated) for any other name.
int lptBaseAddress(const std::string& portName);

// The device file configured for the port; the default when none is set or
// the setting is not a parallel-port device file.
std::string lptDevicePath(const std::string& portName, const RecorderDeviceSettings& devices);

// Opens and claims the port. Throws DeviceError "port unsupported" for a
// name other than LPT1 or LPT2, or the translated "No se pudo obtener acceso
// al puerto paralelo" followed by a line that says why.
std::unique_ptr<holter::parport::IParallelPort> openLptPort(const std::string& portName,
                                                            const RecorderDeviceSettings& devices);
