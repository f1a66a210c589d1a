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
#include "recorders/recorderDevices.h"
#include "recorders/recorderEvents.h"
#include "recorders/recorderLink.h"

#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

TFormDumpRecorderEvents::TFormDumpRecorderEvents(THolterDatabase* database, THolterStudy* study, QWidget* parent)
    : TRecorderLinkDialog(database, "TFormDumpRecorderEvents", parent), study(study)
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

void TFormDumpRecorderEvents::reject()
{
    // No is the cancel button: Esc and the close box decline.
    done(mrNo);
}

bool TFormDumpRecorderEvents::FormShow()
{
    requireDatabase();
    if (!study)
        throw holter::DialogError("TFormDumpRecorderEvents : no se determinó el estudio");
    if (!linkOrTold())
        return false;
    showLink(labelDevice);
    btYes->setFocus();
    return true;
}

bool TFormDumpRecorderEvents::download(const IRecorderKind& kind, QString& reason)
{
    // The device's texts arrive translated; a failed save of the events
    // counts as a failed download too, with its own text.
    try {
        // A study whose files must stay as they are takes no marks: asked
        // before the recorder is.
        study->checkStorable();
        std::unique_ptr<IRecorderMarks> recorder = kind.reachForMarks(storedDeviceSettings(*database));
        std::vector<double> times(static_cast<size_t>(recorder->getEventCapacity()));
        int n = 0;
        {
            holter::WaitCursor hourGlass;
            n = recorder->readEvents(times.data());
        }
        recorder.reset();
        if (n < 0)
            return false;
        const double length = study->signal ? study->signal->getDuration() : -1.0;
        const int before = study->events->getCount();
        addRecorderEvents(*study->events, times.data(), n, length);
        try {
            study->events->save();
        } catch (...) {
            // Told as not downloaded, the marks must not stay in the list
            // either: the next save would store them, and a second download
            // would store them twice.
            for (int i = study->events->getCount() - 1; i >= before; --i)
                study->events->removeEvent(i);
            throw;
        }
        return true;
    } catch (const holter::HolterError& e) {
        reason = QString::fromStdString(holter::errorText(e));
        return false;
    }
}

void TFormDumpRecorderEvents::btYesClick()
{
    const std::unique_ptr<IRecorderKind> kind = storedRecorderKind(*database);
    if (!kind->keepsPatientMarks()) {
        holter::userMessages().showInformation(
            this, text("La función de descarga de eventos del paciente no está\n"
                       "disponible para el tipo de conexión utilizado."));
        return;
    }
    QString reason;
    if (download(*kind, reason)) {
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
