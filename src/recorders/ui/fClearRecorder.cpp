#include "recorders/ui/fClearRecorder.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "recorders/recorderLink.h"

#include <QLabel>
#include <QPushButton>

TFormClearRecorder::TFormClearRecorder(THolterDatabase* database, QWidget* parent)
    : TRecorderLinkDialog(database, "TFormClearRecorder", parent)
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

void TFormClearRecorder::reject()
{
    if (isBusy())
        return;
    done(mrNo);
}

bool TFormClearRecorder::FormShow()
{
    if (!linkOrTold())
        return false;
    showLink(labelDevice);
    btNo->setFocus();
    return true;
}

void TFormClearRecorder::btYesClick()
{
    const std::unique_ptr<IRecorderKind> kind = storedRecorderKind(*database);
    const RecorderDeviceSettings devices = storedDeviceSettings(*database);
    bool erased = false;
    {
        BusyScope busy(*this);
        try {
            // Reaching the recorder may throw; the erase itself shows the
            // hour-glass. A link that is none erases nothing.
            if (const std::unique_ptr<IRecorderEraser> recorder = kind->reachForErase(devices)) {
                holter::WaitCursor hourGlass;
                erased = recorder->erase();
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
