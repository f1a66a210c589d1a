#include "recorders/ui/fClearRecorder.h"

#include "model/holterDatabase.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "recorders/lptPort.h"
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/recorderLink.h"
#include "recorders/usbHolterDevice.h"

#include <QLabel>
#include <QPushButton>

TFormClearRecorder::TFormClearRecorder(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setWindowTitle(text("Borrar grabadora"));
    setFixedSize(300, 112);

    Label1 = holter::addLabel(this, text("¿Desea borrar la grabadora?"), 12, 12, 276, 16);
    labelDevice = holter::addLabel(this, text("Conexión: ..."), 12, 38, 276, 16);

    btYes = new QPushButton(text("Sí"), this);
    btYes->setGeometry(124, 72, 80, 28);
    btYes->setAutoDefault(false);
    // Erasing loses a recording that may not be downloaded yet: Enter, like
    // Esc, answers No.
    btNo = new QPushButton(text("No"), this);
    btNo->setGeometry(210, 72, 80, 28);
    btNo->setDefault(true);
    connectGuarded(btYes, &QPushButton::clicked, &TFormClearRecorder::btYesClick);
    connectGuarded(btNo, &QPushButton::clicked, &TFormClearRecorder::btNoClick);
}

int TFormClearRecorder::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormClearRecorder::reject()
{
    if (isBusy())
        return;
    done(mrNo);
}

void TFormClearRecorder::FormShow()
{
    if (!database)
        throw holter::DialogError("TFormClearRecorder : no hay base de datos de estudios");
    std::string value = database->getConfig(kRecorderLinkKey);
    if (value.empty()) {
        holter::userMessages().showInformation(
            this, text("No se definió el tipo de conexión de la grabadora\n"
                       " (ingresar al menú Configurar -> Origen de la grabación)"));
        value = "---";
    }
    labelDevice->setText(text("Conexión: ") + QString::fromStdString(value));
    btNo->setFocus();
}

void TFormClearRecorder::btYesClick()
{
    const std::string link = database->getConfig(kRecorderLinkKey);
    const RecorderDeviceSettings devices = storedDeviceSettings(*database);
    bool erased = false;
    {
        BusyScope busy(*this);
        try {
            switch (classifyRecorderLink(link)) {
            case TRecorderLink::Usb:
                erased = eraseUSBRecorder(devices);
                break;
            case TRecorderLink::MemoryCard:
                erased = eraseMemoryCardRecorder();
                break;
            case TRecorderLink::Lpt1:
            case TRecorderLink::Lpt2:
                erased = eraseLPTRecorder(link, devices);
                break;
            case TRecorderLink::None:
            case TRecorderLink::Other:
                break;
            }
        } catch (const holter::HolterError& e) {
            holter::userMessages().showError(this, QString::fromStdString(e.what()));
            erased = false;
        }
    }
    if (erased)
        holter::userMessages().showInformation(this, text("La grabadora fue borrada."));
    else
        holter::userMessages().showError(this, text("La grabadora NO pudo ser borrada."));
    done(mrYes);
}

void TFormClearRecorder::btNoClick()
{
    done(mrNo);
}

bool TFormClearRecorder::eraseUSBRecorder(const RecorderDeviceSettings& devices)
{
    TUSBHolterDevice device(devices);
    holter::WaitCursor hourGlass;
    return device.eraseRecorder();
}

bool TFormClearRecorder::eraseMemoryCardRecorder()
{
    TMemoryCardHolterDevice device;
    holter::WaitCursor hourGlass;
    return device.deleteRecording();
}

bool TFormClearRecorder::eraseLPTRecorder(const std::string& portName, const RecorderDeviceSettings& devices)
{
    baseAddress = lptBaseAddress(portName);
    dataPort = baseAddress;
    statusPort = baseAddress + 1;
    controlPort = baseAddress + 2;
    // The port is claimed for this erase only, and released on every path.
    struct Release {
        std::unique_ptr<holter::parport::IParallelPort>& port;
        ~Release() { port.reset(); }
    } release{port};
    port = openLptPort(portName, devices);
    // A newly claimed port drives its data lines; the recorder's bytes come
    // in only once they are inputs, as a transfer leaves them. No pause and
    // no second write: this is not the transfer's reset.
    port->writePortByte(controlPort, holter::parport::kControlIdle);

    holter::WaitCursor hourGlass;
    const int64_t start = holter::clock().milliseconds();
    int marks = 0;
    while (marks < kEraseMarks) {
        if (holter::clock().milliseconds() - start > kEraseLimitMs)
            return false;
        const int b = readLPTByte();
        if (b < 0)
            return false;
        if (b == kEraseMark)
            ++marks;
    }
    return true;
}

int TFormClearRecorder::readLPTByte()
{
    return holter::parport::handshakeByte(*port, kWaitLimitMs);
}
