#include "recorders/lptPort.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <QtGlobal>

using namespace holter::parport;

int lptBaseAddress(const std::string& portName)
{
    const int base = baseAddressOf(portName);
    if (base == 0)
        throw holter::DeviceError("port unsupported");
    return base;
}

std::string lptDevicePath(const std::string& portName, const RecorderDeviceSettings& devices)
{
    const std::string& configured = lptBaseAddress(portName) == kLpt2Base ? devices.lpt2Device : devices.lpt1Device;
    if (configured.empty())
        return defaultDevicePath(portName);
    if (!isPortDevicePath(configured)) {
        qWarning("Parallel port: ignoring the device setting \"%s\" (expected /dev/parportN)", configured.c_str());
        return defaultDevicePath(portName);
    }
    return configured;
}

namespace {

std::string reasonText(OpenFailure failure, const std::string& path, const std::string& detail)
{
    using holter::i18n::tr;
    switch (failure) {
    case OpenFailure::NotFound:
        return tr("No existe el puerto (verifique que los módulos parport_pc y ppdev estén cargados): ") + path;
    case OpenFailure::NoPermission:
        return tr("No hay permiso de acceso al puerto (el usuario debe pertenecer al grupo lp): ") + path;
    case OpenFailure::Busy:
        return tr("El puerto está en uso por otro programa: ") + path;
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return path + ": " + detail;
}

} // namespace

std::unique_ptr<IParallelPort> openLptPort(const std::string& portName, const RecorderDeviceSettings& devices)
{
    lptBaseAddress(portName);
    const std::string path = lptDevicePath(portName, devices);
    OpenFailure failure = OpenFailure::None;
    std::string detail;
    std::unique_ptr<IParallelPort> port = driver().open(portName, path, failure, detail);
    if (!port)
        throw holter::DeviceError(holter::i18n::tr("No se pudo obtener acceso al puerto paralelo") + "\n" +
                                  reasonText(failure, path, detail));
    return port;
}
