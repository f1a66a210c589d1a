#include "processing/ui/fProcess.h"

#include "platform/errorText.h"
#include "processing/beatListGate.h"
#include "processing/processingDialogs.h"
#include "processing/processingThread.h"
#include "processing/signalGate.h"

#include "controls/LinearEcgDisplay.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/dateText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTipLength = 127;

} // namespace

using holter::addLabel;
using holter::bevel;
using holter::panel;

TFormProcess::TFormProcess(QWidget* parent) : THolterDialog(parent)
{
    setWindowTitle(text("Procesamiento de ECG"));

    lbStatus = addLabel(this, text("Presione <Iniciar> para comenzar"), 8, 4, 560, 16);
    gaugeProgress = new QProgressBar(this);
    gaugeProgress->setGeometry(8, 22, 300, 25);
    gaugeProgress->setRange(0, 100);
    btStart = new QPushButton(text("Iniciar"), this);
    btStart->setGeometry(316, 20, 76, 28);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(398, 20, 76, 28);
    btBackground = new QPushButton(text("Segundo plano"), this);
    btBackground->setGeometry(480, 20, 96, 28);
    btBackground->setToolTip(text("Procesar en segundo plano (libera CPU para otras aplicaciones)"));
    for (QPushButton* b : {btStart, btCancel, btBackground})
        b->setAutoDefault(false);
    // Enter starts, as Space on the focused button does.
    btStart->setDefault(true);
    // Offered only where a notification area exists.
    btBackground->setVisible(backgroundAvailable());
    btBackground->setEnabled(false);

    ecgDisplay = new TLinearEcgDisplay(this);
    ecgDisplay->setGeometry(8, 56, 553, 401);

    // The column of controls right of the ECG widens with its captions
    // (the note and the heading of the beat types in their lines), and the
    // window with it.
    const int x = 564;
    int w = std::max(104, holter::checkBoxWidth(*this, {text("Anotaciones"), text("24 hs."), text("48 hs."),
                                                        text("Selección"), text("Ventricular"), text("Supra ventr.")}) +
                              12);
    {
        QLabel probe(text("No clasificar latidos de tipo:"));
        probe.setWordWrap(true);
        w = std::max(w, holter::wrappedWidth(probe, w - 8, 32) + 8);
        probe.setText(text("NOTA: el rango de procesamiento se limitará a 48 horas continuas a "
                           "partir del instante de inicio."));
        w = holter::wrappedWidth(probe, w, 120);
    }
    // The bottom line tells what the chosen span leaves out.
    setFixedSize(x + w + 4, 484);
    checkAnotaciones = new QCheckBox(text("Anotaciones"), this);
    checkAnotaciones->setGeometry(x, 56, w, 18);
    checkAnotaciones->setToolTip(text("Mostrar QRS anotados"));

    QFrame* panel1 = panel(this, x, 76, w, 178);
    addLabel(panel1, text("Procesar"), 4, 2, w - 8, 16);
    rbSelect24 = new QRadioButton(text("24 hs."), panel1);
    rbSelect24->setGeometry(8, 20, w - 12, 18);
    rbSelect48 = new QRadioButton(text("48 hs."), panel1);
    rbSelect48->setGeometry(8, 38, w - 12, 18);
    rbSelection = new QRadioButton(text("Selección"), panel1);
    rbSelection->setGeometry(8, 56, w - 12, 18);
    bevel(panel1, 4, 78, w - 8);
    lbSelect = addLabel(panel1, text("Seleccionar"), 4, 82, w - 8, 16);
    btSelectStart = new QPushButton(text("Inicio"), panel1);
    btSelectStart->setGeometry(4, 100, (w - 16) / 2, 24);
    btSelectEnd = new QPushButton(text("Final"), panel1);
    btSelectEnd->setGeometry(8 + (w - 16) / 2, 100, (w - 16) / 2, 24);
    bevel(panel1, 4, 128, w - 8);
    lbSeek = addLabel(panel1, text("Ir a"), 4, 132, w - 8, 16);
    btSeekStart = new QPushButton(text("Inicio"), panel1);
    btSeekStart->setGeometry(4, 150, (w - 16) / 2, 24);
    btSeekEnd = new QPushButton(text("Final"), panel1);
    btSeekEnd->setGeometry(8 + (w - 16) / 2, 150, (w - 16) / 2, 24);
    for (QPushButton* b : {btSelectStart, btSelectEnd, btSeekStart, btSeekEnd})
        b->setAutoDefault(false);

    QFrame* panel2 = panel(this, x, 258, w, 78);
    addLabel(panel2, text("No clasificar latidos de tipo:"), 4, 2, w - 8, 32)->setWordWrap(true);
    checkDisableV = new QCheckBox(text("Ventricular"), panel2);
    checkDisableV->setGeometry(4, 36, w - 6, 18);
    checkDisableS = new QCheckBox(text("Supra ventr."), panel2);
    checkDisableS->setGeometry(4, 54, w - 6, 18);
    checkDisableF = new QCheckBox(text("Fusión"), panel2);
    checkDisableF->setGeometry(4, 72, w - 6, 18);
    checkDisableF->setVisible(false);

    QLabel* note = addLabel(this,
                         text("NOTA: el rango de procesamiento se limitará a 48 horas continuas a "
                             "partir del instante de inicio."),
                         x, 340, w, 120);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);

    lbLeftOut = addLabel(this, QString(), 8, 462, width() - 16, 18);
    lbLeftOut->setObjectName(QStringLiteral("lbLeftOut"));
    lbLeftOut->setStyleSheet(QStringLiteral("color: #b00000;"));

    unknownError = text("Error no especificado durante el procesamiento");
    connectGuarded(btStart, &QPushButton::clicked, &TFormProcess::btStartClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormProcess::btCancelClick);
    connectGuarded(btBackground, &QPushButton::clicked, &TFormProcess::enterBackground);
    connectGuarded(checkAnotaciones, &QCheckBox::toggled, &TFormProcess::checkAnotacionesClick);
    connectGuarded(btSelectStart, &QPushButton::clicked, &TFormProcess::btSelectStartClick);
    connectGuarded(btSelectEnd, &QPushButton::clicked, &TFormProcess::btSelectEndClick);
    connectGuarded(btSeekStart, &QPushButton::clicked, &TFormProcess::btSeekStartClick);
    connectGuarded(btSeekEnd, &QPushButton::clicked, &TFormProcess::btSeekEndClick);
    for (QRadioButton* rb : {rbSelect24, rbSelect48})
        connectGuarded(rb, &QRadioButton::clicked, &TFormProcess::rbSelect24Click);
    connectGuarded(rbSelection, &QRadioButton::clicked, &TFormProcess::rbSelectionClick);
}

TFormProcess::~TFormProcess()
{
    // Only at program end, were a run still under way.
    if (currentRun) {
        currentRun->requestCancel();
        workerWait.run();
    }
    releaseDisplay();
}


ModalResult TFormProcess::showModal()
{
    prepare();
    const ModalResult result = execute();
    // The study may be closed once the dialog has answered.
    releaseDisplay();
    return result;
}

void TFormProcess::releaseDisplay()
{
    ecgDisplay->setSignal(nullptr);
    ecgDisplay->setBeatList(nullptr);
}

void TFormProcess::prepare()
{
    if (backgroundMode)
        return;
    if (!study)
        throw holter::DialogError("TFormProcess : no se determinó el estudio a procesar");
    ecgDisplay->setBeatList(nullptr);
    ecgDisplay->setSignal(nullptr);
    ecgDisplay->setSignal(study->signal);
    {
        const QSignalBlocker block(checkAnotaciones);
        checkAnotaciones->setChecked(false);
    }
    ecgDisplay->setShowAnnotations(false);
    gaugeProgress->setValue(0);
    btStart->setEnabled(true);
    btCancel->setEnabled(false);
    setStatus(text("Presione <Iniciar> para comenzar"));
    startTime = endTime = 0.0;
    ecgDisplay->setHighlight(0.0, 0.0);
    enableControls(true);
    (TProcessingRun::defaultSpan(*study) == TProcessingRun::Span48 ? rbSelect48 : rbSelect24)
        ->setChecked(true);
    rbSelect24Click();
    showLeftOut();
    checkDisableV->setChecked(false);
    checkDisableS->setChecked(false);
    checkDisableF->setChecked(false);
    ecgDisplay->setSignalStart(holter::recordingStartDateTime(study->recordingDateTime));
}

double TFormProcess::duration() const
{
    return study && study->signal ? study->signal->getDuration() : 0.0;
}

TProcessingRun::Span TFormProcess::chosenSpan() const
{
    return rbSelect24->isChecked()   ? TProcessingRun::Span24
           : rbSelect48->isChecked() ? TProcessingRun::Span48
                                     : TProcessingRun::SpanSelection;
}

void TFormProcess::showLeftOut()
{
    // The default span stays, but the user sees what it does not reach.
    const double d = duration();
    const double out =
        study ? TProcessingRun::leftOut(chosenSpan(), startTime, endTime, d, study->getRecordingHours()) : 0.0;
    const auto seconds = static_cast<qint64>(std::llround(out));
    if (seconds < 1) {
        lbLeftOut->clear();
        return;
    }
    lbLeftOut->setText(QString::fromStdString(holter::i18n::fillIn(
        holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                      "El rango elegido deja sin analizar %s de los %s de la grabación."),
        {holter::hoursMinutesSeconds(seconds).toStdString(),
         holter::hoursMinutesSeconds(std::llround(d)).toStdString()})));
}

void TFormProcess::setStatus(const QString& text)
{
    lbStatus->setText(text);
    lbStatus->repaint();
}

void TFormProcess::setSelectionControls(bool enabled)
{
    for (QWidget* wdg : std::initializer_list<QWidget*>{lbSelect, lbSeek, btSelectStart,
                                                        btSelectEnd, btSeekStart, btSeekEnd})
        wdg->setEnabled(enabled);
}

void TFormProcess::enableControls(bool enabled)
{
    rbSelect24->setEnabled(enabled);
    rbSelection->setEnabled(enabled);
    setSelectionControls(enabled);
    checkDisableV->setEnabled(enabled);
    checkDisableS->setEnabled(enabled);
    checkDisableF->setEnabled(enabled);
    rbSelect48->setEnabled(enabled && study && study->getRecordingHours() > 24);
}

void TFormProcess::rbSelect24Click()
{
    startTime = endTime = 0.0;
    ecgDisplay->setHighlight(0.0, 0.0);
    setSelectionControls(false);
    btStart->setFocus();
    showLeftOut();
}

void TFormProcess::rbSelectionClick()
{
    startTime = 1.0;
    endTime = duration() - 1.0;
    ecgDisplay->setHighlight(startTime, endTime);
    setSelectionControls(true);
    btStart->setFocus();
    showLeftOut();
}

void TFormProcess::btSelectStartClick()
{
    startTime = ecgDisplay->getStartTime() + 1.0;
    if (!(endTime > startTime))
        endTime = duration();
    ecgDisplay->setHighlight(startTime, endTime);
    showLeftOut();
}

void TFormProcess::btSelectEndClick()
{
    endTime = ecgDisplay->getStartTime() + ecgDisplay->getViewTime() - 1.0;
    if (!(startTime < endTime))
        startTime = 0.0;
    ecgDisplay->setHighlight(startTime, endTime);
    showLeftOut();
}

void TFormProcess::btSeekStartClick()
{
    ecgDisplay->setStartTime(startTime > 1.0 ? startTime - 1.0 : 0.0);
}

void TFormProcess::btSeekEndClick()
{
    if (endTime > 0.0 && duration() - 1.0 > endTime)
        ecgDisplay->setStartTime(endTime - ecgDisplay->getViewTime() + 1.0);
    else
        ecgDisplay->setStartTime(duration() - ecgDisplay->getViewTime());
}

void TFormProcess::checkAnotacionesClick()
{
    const bool on = checkAnotaciones->isChecked() && study;
    // While the run goes on, its beats only through its gate.
    TBeatList* beats = shownBeats ? static_cast<TBeatList*>(shownBeats.get()) : on ? study->beats : nullptr;
    ecgDisplay->setBeatList(on ? beats : nullptr);
    ecgDisplay->setShowAnnotations(on);
}

void TFormProcess::btStartClick()
{
    // A start arriving once the dialog has answered runs nothing.
    if (!study || isBusy() || !isVisible())
        return;
    // A selection must end after it starts (0 alone means the recording's end).
    if (rbSelection->isChecked() && !(endTime > startTime)) {
        holter::userMessages().showMessage(this, text("El rango seleccionado no es válido."));
        return;
    }
    backgroundMode = false;
    cancelRequested = false;
    runFailed = false;
    btStart->setEnabled(false);
    btCancel->setEnabled(true);
    btBackground->setEnabled(true);
    enableControls(false);
    setStatus(text("Procesando...  (presione <Cancelar> para detener)"));
    ecgDisplay->setSignal(study->signal);
    busyScope.emplace(*this);
    try {
        runProcessing();
    } catch (const std::exception& e) {
        // The run could not be started; nothing ran.
        failed(holter::i18n::tr("Error durante el procesamiento: ") + holter::errorText(e));
        runFinished();
    } catch (...) {
        failed(holter::i18n::tr("Error no especificado durante el procesamiento"));
        runFinished();
    }
}

void TFormProcess::runProcessing()
{
    auto run = std::make_unique<TProcessingRun>(study);
    run->startTime = startTime;
    run->endTime = endTime;
    run->span = chosenSpan();
    run->disableV = checkDisableV->isChecked();
    run->disableS = checkDisableS->isChecked();
    run->disableF = checkDisableF->isChecked();
    // The dialog reads the study only through the run's gates from here on.
    recordingGate = std::make_unique<TSignalGate>(study->signal);
    beatsGate = std::make_unique<TBeatListGate>(study->beats);
    run->recordingGate = recordingGate.get();
    run->beatsGate = beatsGate.get();
    shownSignal = std::make_unique<TGatedSignal>(*recordingGate);
    shownBeats = std::make_unique<TGatedBeatList>(*beatsGate);
    ecgDisplay->setSignal(shownSignal.get());
    checkAnotacionesClick();

    currentRun = std::move(run);
    worker = std::make_unique<TProcessingThread>(*currentRun);
    worker->waitForReports = static_cast<bool>(onProgress);
    worker->onStage = [this](IProcessingRunObserver::Stage stage) {
        holter::guarded(guard(), [this, stage] { stageStarted(stage); });
    };
    worker->onProgress = [this](IProcessingRunObserver::Stage, int percent) { progress(percent); };
    connect(worker.get(), &QThread::finished, this, [this] { holter::guarded(guard(), [this] { runFinished(); }); });
    worker->start();
}

void TFormProcess::showStudyItself()
{
    // The display lets go of the gated views before they go.
    const double shownFrom = ecgDisplay->getStartTime();
    ecgDisplay->setBeatList(nullptr);
    ecgDisplay->setSignal(study->signal);
    ecgDisplay->setStartTime(shownFrom);
    shownBeats.reset();
    shownSignal.reset();
    checkAnotacionesClick();
    beatsGate.reset();
    recordingGate.reset();
}

void TFormProcess::runFinished()
{
    bool ok = false;
    if (worker) {
        worker->wait();
        ok = worker->succeeded();
        if (!worker->failure().empty())
            failed(worker->failure());
        endTime = currentRun->endTime;
        worker.reset();
        currentRun.reset();
    }
    workerWait.quit();
    showStudyItself();
    busyScope.reset();
    waitCursor.reset();
    btBackground->setEnabled(false);

    setStatus(text("Procesamiento finalizado."));
    if (backgroundMode)
        leaveBackground();
    ok = ok && !cancelRequested;
    done(ok ? mrOk : runFailed ? IProcessingDialogs::kProcessFailed : mrCancel);
}

void TFormProcess::btCancelClick()
{
    cancelRequested = true;
    if (currentRun)
        currentRun->requestCancel();
}

void TFormProcess::cancelWhileBusy()
{
    btCancelClick();
}

void TFormProcess::stageStarted(IProcessingRunObserver::Stage stage)
{
    switch (stage) {
    case IProcessingRunObserver::Detecting:
        break;
    case IProcessingRunObserver::Labelling:
        setStatus(text("Etiquetando latidos..."));
        // The hour-glass for the length of the labelling.
        waitCursor = std::make_unique<holter::WaitCursor>();
        gaugeProgress->setValue(0);
        break;
    case IProcessingRunObserver::Finishing:
        waitCursor.reset();
        setStatus(text("Finalizando procesamiento - por favor espere..."));
        break;
    }
}

void TFormProcess::progress(int percent)
{
    gaugeProgress->setValue(std::clamp(percent, 0, 100));
    if (onProgress)
        onProgress(percent);
    if (cancelRequested && currentRun)
        currentRun->requestCancel();
    if (backgroundMode && trayIcon)
        trayIcon->setToolTip(trayTip());
}

void TFormProcess::updateProgress(double percent)
{
    progress(static_cast<int>(std::trunc(percent)));
}

void TFormProcess::failed(const std::string& message)
{
    runFailed = true;
    waitCursor.reset();
    // A message over a minimised dialog would go unseen.
    leaveBackground();
    holter::userMessages().showMessage(this, QString::fromStdString(message));
}

QString TFormProcess::trayTip() const
{
    return QStringLiteral("%1 (%2%)")
        .arg(lbStatus->text())
        .arg(gaugeProgress->value())
        .left(kTipLength);
}

bool TFormProcess::backgroundAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TFormProcess::enterBackground()
{
    if (backgroundMode)
        return;
    backgroundMode = true;
    // Other programs get the processor and the disk first; on a machine
    // otherwise idle the run goes on at full speed.
    if (currentRun)
        currentRun->setBackground(true);
    if (backgroundAvailable()) {
        if (!trayIcon) {
            trayIcon = new QSystemTrayIcon(this);
            QIcon icon = QApplication::windowIcon();
            if (icon.isNull())
                icon = style()->standardIcon(QStyle::SP_ComputerIcon);
            trayIcon->setIcon(icon);
            connect(trayIcon, &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason reason) {
                        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                            leaveBackground();
                    });
        }
        trayIcon->setToolTip(trayTip());
        trayIcon->show();
    }
    // Minimised, not hidden: hiding a dialog inside exec() ends exec().
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->showMinimized();
    showMinimized();
}

void TFormProcess::changeEvent(QEvent* event)
{
    THolterDialog::changeEvent(event);
    // A minimised dialog can also be restored from the task bar: background
    // mode then ends as if the icon had been clicked.
    if (event->type() == QEvent::WindowStateChange && backgroundMode && !isMinimized())
        leaveBackground();
}

void TFormProcess::leaveBackground()
{
    if (!backgroundMode)
        return;
    // Cleared first: restoring the dialog below reaches changeEvent.
    backgroundMode = false;
    if (currentRun)
        currentRun->setBackground(false);
    // Un-minimised, not shown normal: a maximised main window stays so.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
    if (trayIcon)
        trayIcon->hide();
}
