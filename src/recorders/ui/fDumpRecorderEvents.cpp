#include "recorders/ui/fDumpRecorderEvents.h"

#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/recorderDevices.h"
#include "recorders/recorderEvents.h"
#include "recorders/recorderLink.h"
#include "recorders/usbHolterDevice.h"

#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

TFormDumpRecorderEvents::TFormDumpRecorderEvents(THolterDatabase* database, THolterStudy* study, QWidget* parent)
    : THolterDialog(parent), study(study), database(database)
{
    setWindowTitle(text("Descargar eventos"));
    setFixedSize(440, 116);

    labelQuestion = holter::addLabel(this, text("¿Descargar eventos marcados por el paciente de la grabadora?"), 12,
                                     14, 416, 32);
    labelQuestion->setWordWrap(true);
    labelQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelDevice = holter::addLabel(this, text("Conexión: ..."), 12, 50, 416, 16);

    btYes = new QPushButton(text("Sí"), this);
    btYes->setGeometry(264, 78, 80, 28);
    btYes->setDefault(true);
    btNo = new QPushButton(text("No"), this);
    btNo->setGeometry(350, 78, 80, 28);
    btNo->setAutoDefault(false);
    connectGuarded(btYes, &QPushButton::clicked, &TFormDumpRecorderEvents::btYesClick);
    connectGuarded(btNo, &QPushButton::clicked, &TFormDumpRecorderEvents::btNoClick);
}

int TFormDumpRecorderEvents::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TFormDumpRecorderEvents::reject()
{
    // No is the cancel button: Esc and the close box decline.
    done(mrNo);
}

void TFormDumpRecorderEvents::FormShow()
{
    if (!database)
        throw holter::DialogError("TFormDumpRecorderEvents : no hay base de datos de estudios");
    if (!study)
        throw holter::DialogError("TFormDumpRecorderEvents : no se determinó el estudio");
    std::string value = database->getConfig(kRecorderLinkKey);
    if (value.empty()) {
        holter::userMessages().showInformation(
            this, text("No se definió el tipo de conexión de la grabadora\n"
                       " (ingresar al menú Configurar -> Origen de la grabación)"));
        value = "---";
    }
    labelDevice->setText(text("Conexión: ") + QString::fromStdString(value));
    btYes->setFocus();
}

template <class Device, class... Args>
bool TFormDumpRecorderEvents::download(QString& reason, const Args&... args)
{
    // The device's texts arrive translated; a failed save of the events
    // counts as a failed download too, with its own text.
    try {
        auto device = std::make_unique<Device>(args...);
        std::vector<double> times(static_cast<size_t>(device->getEventCapacity()));
        int n = 0;
        {
            holter::WaitCursor hourGlass;
            n = device->readEvents(times.data());
        }
        device.reset();
        if (n < 0)
            return false;
        const double length = study->signal ? study->signal->getDuration() : -1.0;
        addRecorderEvents(*study->events, times.data(), n, length);
        study->events->save();
        return true;
    } catch (const holter::HolterError& e) {
        reason = QString::fromStdString(holter::errorText(e));
        return false;
    }
}

void TFormDumpRecorderEvents::btYesClick()
{
    bool succeeded = false;
    QString reason;
    switch (storedRecorderLink(*database)) {
    case TRecorderLink::Usb:
        succeeded = download<TUSBHolterDevice>(reason, storedDeviceSettings(*database));
        break;
    case TRecorderLink::MemoryCard:
        succeeded = download<TMemoryCardHolterDevice>(reason);
        break;
    default:
        holter::userMessages().showInformation(
            this, text("La función de descarga de eventos del paciente no está\n"
                       "disponible para el tipo de conexión utilizado."));
        return;
    }
    if (succeeded) {
        holter::userMessages().showInformation(this, text("Los eventos del paciente fueron descargados."));
        done(mrYes);
        return;
    }
    // One box says that it failed and why; the caller stays where it was.
    QString failure = text("Los eventos del paciente NO pudieron ser descargados.");
    if (!reason.isEmpty())
        failure += QLatin1Char('\n') + reason;
    holter::userMessages().showError(this, failure);
    done(mrNo);
}

void TFormDumpRecorderEvents::btNoClick()
{
    done(mrNo);
}
