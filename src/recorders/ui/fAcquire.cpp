#include "recorders/ui/fAcquire.h"

#include "controls/LinearEcgDisplay.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "recorders/acquireThread.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>

QString acquiringText(int seconds)
{
    const std::string format = holter::i18n::translateFormat(
        holter::i18n::kDefaultDomain, "Adquiriendo...  %2.2i:%2.2i:%2.2i  (presione <Cancelar> para detener)");
    char buffer[512];
    // translateFormat keeps the three integer conversions of the original.
    std::snprintf(buffer, sizeof buffer, format.c_str(), (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
    return QString::fromUtf8(buffer);
}

TFormAcquire::TFormAcquire(QWidget* parent) : THolterDialog(parent)
{
    setWindowTitle(text("Adquisición de ECG"));
    setFixedSize(600, 420);

    lbStatus = holter::addLabel(this, text("Presione <Iniciar> para comenzar"), 8, 6, 584, 16);
    gaugeProgress = new QProgressBar(this);
    gaugeProgress->setGeometry(8, 26, 330, 25);
    gaugeProgress->setRange(0, 100);
    btStart = new QPushButton(text("Iniciar"), this);
    btStart->setGeometry(352, 24, 76, 28);
    btStart->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(434, 24, 76, 28);
    btAbort = new QPushButton(text("Abortar"), this);
    btAbort->setGeometry(516, 24, 76, 28);
    for (QPushButton* b : {btCancel, btAbort})
        b->setAutoDefault(false);

    ecgDisplay = new TLinearEcgDisplay(this);
    ecgDisplay->setGeometry(8, 60, 584, 352);

    showLater = new QTimer(this);
    showLater->setSingleShot(true);
    connect(showLater, &QTimer::timeout, this, [this] { holter::guarded(guard(), [this] { showProgress(); }); });

    unknownError = text("error no especificado");
    connectGuarded(btStart, &QPushButton::clicked, &TFormAcquire::btStartClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormAcquire::btCancelClick);
    connectGuarded(btAbort, &QPushButton::clicked, &TFormAcquire::btAbortClick);
}

TFormAcquire::~TFormAcquire()
{
    // Only at program end, were a worker still running.
    if (acquiring) {
        aborting = true;
        worker->abort();
        waitForWorker();
    }
    ecgDisplay->setSignal(nullptr);
}

int TFormAcquire::exec()
{
    FormShow();
    const int result = THolterDialog::exec();
    // The caller may close the study at once: nothing is shown after this.
    showLater->stop();
    progressShown = true;
    if (!acquiring)
        worker.reset();
    // The caller closes the study once the dialog has answered.
    ecgDisplay->setSignal(nullptr);
    return result;
}

void TFormAcquire::waitForWorker()
{
    if (!acquiring)
        return;
    QEventLoop loop;
    workerWait = &loop;
    loop.exec();
    workerWait = nullptr;
}

void TFormAcquire::FormShow()
{
    if (!study)
        throw holter::DialogError("TFormAcquire : no se determinó el estudio a procesar");
    if (!source)
        throw holter::DialogError("TFormAcquire : no se determinó el origen de la grabación");
    ecgDisplay->setSignal(study->signal);
    btStart->setEnabled(true);
    btCancel->setEnabled(false);
    btAbort->setEnabled(false);
    gaugeProgress->setValue(0);
    canClose = false;
    aborting = false;
    lbStatus->setText(text("Presione <Iniciar> para comenzar"));
}

void TFormAcquire::btStartClick()
{
    if (acquiring)
        return;
    btStart->setEnabled(false);
    btCancel->setEnabled(true);
    btAbort->setEnabled(false);
    lbStatus->setText(text("Adquiriendo...  (presione <Cancelar> para detener)"));
    ecgDisplay->setSignal(study->signal);
    shownBlocks = study->signal->blockCount;
    shownDuration = study->signal->getDuration();
    progressShown = true;
    stopping = false;
    sinceShown.invalidate();

    worker = std::make_unique<TAcquireThread>(source, study->signal);
    worker->onProgress = [this](TAcquireThread* sender) { onAcquireProgress(sender); };
    connect(worker.get(), &QThread::finished, this,
            [this] { holter::guarded(guard(), [this] { onAcquireTerminate(); }); });
    acquiring = true;
    worker->start();
}

void TFormAcquire::onAcquireProgress(TAcquireThread* sender)
{
    lastProgress = sender->getProgress();
    progressShown = false;
    // Painting at the pace of the reads would cost more than the copy.
    const qint64 since = sinceShown.isValid() ? sinceShown.elapsed() : kScreenIntervalMs;
    if (since >= kScreenIntervalMs)
        showProgress();
    else if (!showLater->isActive())
        showLater->start(static_cast<int>(kScreenIntervalMs - since));
}

void TFormAcquire::showProgress()
{
    showLater->stop();
    if (progressShown || !study)
        return;
    progressShown = true;
    sinceShown.start();
    gaugeProgress->setValue(lastProgress);
    // Once stopping, the status says so until the dialog closes.
    if (!stopping)
        lbStatus->setText(acquiringText(static_cast<int>(study->signal->getDuration())));
    // The strip draws on request only: its range follows the signal, and it
    // draws while the samples still fill its view (the first block is read
    // as it grows). Later blocks lie beyond its view and cost nothing.
    const int blocks = study->signal->blockCount;
    const bool filling = ecgDisplay->getStartTime() + ecgDisplay->getViewTime() > shownDuration;
    if (blocks != shownBlocks || filling) {
        shownBlocks = blocks;
        shownDuration = study->signal->getDuration();
        ecgDisplay->updateScroll();
        if (filling) {
            ecgDisplay->draw();
            ecgDisplay->update();
        }
    }
}

void TFormAcquire::onAcquireTerminate()
{
    if (!acquiring)
        return;
    acquiring = false;
    if (workerWait)
        workerWait->quit();
    // Abortar reports the end itself.
    if (aborting)
        return;
    // The last read's state, whatever the interval: a complete copy ends at 100 %.
    showProgress();
    if (!worker->isCompleted() && !worker->getErrorText().empty())
        holter::userMessages().showError(
            this, text("Error durante la adquisición: ") + QString::fromStdString(worker->getErrorText()));
    canClose = true;
    done(worker->isCompleted() ? mrOk : mrCancel);
}

void TFormAcquire::btCancelClick()
{
    if (!acquiring)
        return;
    worker->requestStop();
    stopping = true;
    lbStatus->setText(text("Deteniendo...  (presione <Abortar> si la adquisición no finaliza)"));
    btAbort->setEnabled(true);
}

void TFormAcquire::btAbortClick()
{
    if (!acquiring || aborting)
        return;
    // No thread is killed: the source's read is asked to return, and the
    // worker ends without appending it or closing the source.
    aborting = true;
    btCancel->setEnabled(false);
    btAbort->setEnabled(false);
    worker->abort();
    waitForWorker();
    holter::userMessages().showError(this, text("Error durante la adquisición"));
    canClose = true;
    done(mrCancel);
}

bool TFormAcquire::FormCloseQuery()
{
    if (canClose)
        return true;
    holter::userMessages().showMessage(
        this, text("Debe esperar que finalize la adquisición, o presionar <Cancelar> para detenerla.\n"
                   "Si la adquisición no se detiene, presione <Abortar>."));
    return false;
}

void TFormAcquire::reject()
{
    if (FormCloseQuery())
        THolterDialog::reject();
}

void TFormAcquire::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    THolterDialog::closeEvent(event);
}
