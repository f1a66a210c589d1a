#include "processing/ui/fPreProcess.h"

#include "controls/LinearEcgDisplay.h"
#include "model/holterStudy.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/recordingStart.h"
#include "platform/settings.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "processing/preProcessSaveThread.h"
#include "processing/signalGate.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {

constexpr const char* kNotchKey = "FormPreProcess/NotchFilter";

} // namespace

using holter::addLabel;
using holter::panel;

TFormPreProcess::TFormPreProcess(holter::Settings* settings, QWidget* parent)
    : THolterDialog(parent), settings(settings)
{
    setWindowTitle(text("Preprocesamiento de ECG"));
    setFixedSize(672, 464);

    // Two lines: the status after a save is two sentences.
    lbStatus = addLabel(this, QString(), 8, 0, 656, 28);
    lbStatus->setWordWrap(true);
    lbStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    gaugeProgress = new QProgressBar(this);
    gaugeProgress->setGeometry(8, 29, 265, 24);
    gaugeProgress->setRange(0, 100);
    btStart = new QPushButton(text("Guardar"), this);
    btStart->setGeometry(284, 27, 84, 26);
    btContinue = new QPushButton(text("Continuar"), this);
    btContinue->setGeometry(374, 27, 84, 26);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(464, 27, 84, 26);
    for (QPushButton* b : {btStart, btContinue, btCancel})
        b->setAutoDefault(false);
    // Enter goes on, as Space on the focused button does.
    btContinue->setDefault(true);

    ecgDisplay = new TLinearEcgDisplay(this);
    ecgDisplay->setGeometry(8, 56, 553, 401);

    const char* names[3] = {holter::i18n::textId("Canal 1"), holter::i18n::textId("Canal 2"),
                            holter::i18n::textId("Canal 3")};
    // The column of controls right of the ECG widens with its captions, and
    // the window with it.
    const int x = 566;
    const int w = std::max(100, holter::checkBoxWidth(*this, {text("Filtrar señal"), text("50hz"), text("60hz"),
                                                              text(names[0]), text(names[1]), text(names[2])}) +
                                    12);
    setFixedSize(x + w + 6, 464);
    QFrame* filter = panel(this, x, 56, w, 66);
    checkDenoise = new QCheckBox(text("Filtrar señal"), filter);
    checkDenoise->setGeometry(4, 4, w - 8, 18);
    rbNotch50hz = new QRadioButton(text("50hz"), filter);
    rbNotch50hz->setGeometry(14, 24, w - 18, 18);
    rbNotch60hz = new QRadioButton(text("60hz"), filter);
    rbNotch60hz->setGeometry(14, 44, w - 18, 18);

    QFrame* invert = panel(this, x, 126, w, 80);
    addLabel(invert, text("Invertir"), 4, 2, w - 8, 16);
    QFrame* clear = panel(this, x, 210, w, 80);
    addLabel(clear, text("Anular"), 4, 2, w - 8, 16);
    QFrame* amplitude = panel(this, x, 294, w, 163);
    addLabel(amplitude, text("Amplitud"), 4, 4, w - 40, 16);
    btAmplify1x = new QPushButton(text("1x"), amplitude);
    btAmplify1x->setGeometry(w - 34, 2, 30, 20);
    btAmplify1x->setAutoDefault(false);
    for (int c = 0; c < 3; ++c) {
        checkInvert[c] = new QCheckBox(text(names[c]), invert);
        checkInvert[c]->setGeometry(8, 20 + c * 19, w - 12, 18);
        checkClear[c] = new QCheckBox(text(names[c]), clear);
        checkClear[c]->setGeometry(8, 20 + c * 19, w - 12, 18);
        lbAmplify[c] = addLabel(amplitude, text(names[c]), 4, 26 + c * 45, w - 8, 16);
        trackAmplify[c] = new QSlider(Qt::Horizontal, amplitude);
        trackAmplify[c]->setGeometry(4, 42 + c * 45, w - 8, 24);
        trackAmplify[c]->setRange(-10, 10);
        trackAmplify[c]->setValue(0);
        trackAmplify[c]->setPageStep(1);
        trackAmplify[c]->setTickInterval(1);
        trackAmplify[c]->setTickPosition(QSlider::TicksBelow);
    }

    const std::string stored =
        settings && settings->contains(kNotchKey) ? settings->value(kNotchKey) : "50hz";
    rbNotch50hz->setChecked(stored == "50hz");
    rbNotch60hz->setChecked(stored == "60hz");

    unknownError = text("Error no especificado durante el procesamiento");
    connectGuarded(btStart, &QPushButton::clicked, &TFormPreProcess::btStartClick);
    connectGuarded(btContinue, &QPushButton::clicked, &TFormPreProcess::btContinueClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormPreProcess::btCancelClick);
    connectGuarded(btAmplify1x, &QPushButton::clicked, &TFormPreProcess::btAmplify1xClick);
    connectGuarded(checkDenoise, &QCheckBox::toggled, &TFormPreProcess::checkDenoiseClick);
    for (QRadioButton* rb : {rbNotch50hz, rbNotch60hz})
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                holter::guarded(guard(), [this] { controlChanged(); });
        });
    for (int c = 0; c < 3; ++c) {
        connectGuarded(checkInvert[c], &QCheckBox::toggled, &TFormPreProcess::controlChanged);
        connectGuarded(checkClear[c], &QCheckBox::toggled, &TFormPreProcess::controlChanged);
        connectGuarded(trackAmplify[c], &QSlider::valueChanged, &TFormPreProcess::controlChanged);
    }
}

TFormPreProcess::~TFormPreProcess()
{
    // Only at program end, were a save still under way.
    if (worker) {
        worker->requestStop();
        workerWait.run();
    }
    release();
    try {
        saveSettings();
    } catch (...) {
        // The setting is a convenience; the program is ending.
    }
}


void TFormPreProcess::saveSettings()
{
    if (!settings)
        return;
    settings->setValue(kNotchKey, rbNotch50hz->isChecked()   ? "50hz"
                                  : rbNotch60hz->isChecked() ? "60hz"
                                                             : "");
}

ModalResult TFormPreProcess::showModal()
{
    prepare();
    const ModalResult result = execute();
    release();
    return result;
}

void TFormPreProcess::prepare()
{
    if (!study)
        throw holter::DialogError("TFormPreProcess : no se determinó el estudio a procesar");
    if (!outputSignal)
        throw holter::DialogError("TFormPreProcess : no se determinó la señal de salida");

    release();
    pipeline = std::make_unique<TPreProcessPipeline>(study->signal);
    {
        updating = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{updating};
        btContinue->setEnabled(true);
        btCancel->setEnabled(false);
        gaugeProgress->setValue(0);
        saved = false;
        enableControls(true);
        for (int c = 0; c < 3; ++c) {
            checkInvert[c]->setChecked(false);
            trackAmplify[c]->setValue(0);
            checkClear[c]->setChecked(false);
            // Only the recording's channels have controls.
            const bool present = c < study->signal->channelCount;
            for (QWidget* control : std::initializer_list<QWidget*>{checkInvert[c], checkClear[c], trackAmplify[c], lbAmplify[c]})
                control->setVisible(present);
        }
        checkDenoise->setChecked(false);
        rbNotch50hz->setEnabled(false);
        rbNotch60hz->setEnabled(false);
    }
    rebuildFilterPipeline();
    lbStatus->setText(text("Presione <Guardar> si desea guardar el ECG modificado, o <Continuar> "
                          "para seguir adelante."));
    ecgDisplay->setSignalStart(holter::recordingStartDateTime(study->recordingDateTime));
}

void TFormPreProcess::release()
{
    ecgDisplay->setSignal(nullptr);
    pipeline.reset();
}

void TFormPreProcess::enableControls(bool enabled)
{
    for (int c = 0; c < 3; ++c) {
        checkInvert[c]->setEnabled(enabled);
        checkClear[c]->setEnabled(enabled);
        trackAmplify[c]->setEnabled(enabled);
    }
    checkDenoise->setEnabled(enabled);
    rbNotch50hz->setEnabled(enabled);
    rbNotch60hz->setEnabled(enabled);
    btAmplify1x->setEnabled(enabled);
}

void TFormPreProcess::rebuildFilterPipeline()
{
    if (!study || !pipeline)
        return;
    std::array<double, 3> gains{};
    for (int c = 0; c < 3; ++c)
        gains[static_cast<size_t>(c)] = preProcessGain(trackAmplify[c]->value(),
                                                       checkInvert[c]->isChecked(),
                                                       checkClear[c]->isChecked());
    // The preview lets go of the signals before they are replaced, and
    // stays where the user was looking (no signal scrolls it to the start).
    const double shownFrom = ecgDisplay->getStartTime();
    ecgDisplay->setSignal(nullptr);
    pipeline->rebuild(gains, rbNotch50hz->isChecked());
    ecgDisplay->setSignal(checkDenoise->isChecked() ? pipeline->filtered() : pipeline->amplified());
    ecgDisplay->setStartTime(shownFrom);
    updateSaveOffer();
}

void TFormPreProcess::updateSaveOffer()
{
    if (saved || isBusy() || !pipeline)
        return;
    // A copy stands in for the recording: one without samples, or with
    // every channel blanked, would leave the patient without an ECG.
    bool someChannelKept = false;
    for (int c = 0; c < study->signal->channelCount; ++c)
        someChannelKept = someChannelKept || pipeline->gain(c) != 0.0;
    btStart->setEnabled(pipeline->blocks() > 0 && someChannelKept);
}

void TFormPreProcess::controlChanged()
{
    if (!updating)
        rebuildFilterPipeline();
}

void TFormPreProcess::checkDenoiseClick()
{
    if (updating)
        return;
    rbNotch50hz->setEnabled(checkDenoise->isChecked());
    rbNotch60hz->setEnabled(checkDenoise->isChecked());
    rebuildFilterPipeline();
}

void TFormPreProcess::btAmplify1xClick()
{
    for (QSlider* s : trackAmplify)
        s->setValue(0);
}

void TFormPreProcess::writeOutputSignal()
{
    if (!pipeline)
        return;
    const bool filtered = checkDenoise->isChecked();
    TSignal* shown = filtered ? pipeline->filtered() : pipeline->amplified();
    // The preview reads the copy through the save's gate from here on.
    shownGate = std::make_unique<TSignalGate>(shown);
    shownSignal = std::make_unique<TGatedSignal>(*shownGate);
    const double shownFrom = ecgDisplay->getStartTime();
    ecgDisplay->setSignal(shownSignal.get());
    ecgDisplay->setStartTime(shownFrom);

    worker = std::make_unique<TPreProcessSaveThread>(*pipeline, filtered, outputSignal, *shownGate);
    worker->waitForReports = static_cast<bool>(onSaveStep);
    worker->onProgress = [this](int percent) {
        gaugeProgress->setValue(percent);
        if (onSaveStep)
            onSaveStep(percent);
        if (cancelRequested && worker)
            worker->requestStop();
    };
    connect(worker.get(), &QThread::finished, this, [this] { holter::guarded(guard(), [this] { saveFinished(); }); });
    worker->start();
}

void TFormPreProcess::btStartClick()
{
    // A click reaching the dialog while a save runs, or after one, would
    // append a second copy to the output.
    if (isBusy() || saved || !btStart->isEnabled())
        return;
    cancelRequested = false;
    btStart->setEnabled(false);
    btContinue->setEnabled(false);
    btCancel->setEnabled(true);
    enableControls(false);
    lbStatus->setText(text("Procesando...  (presione <Cancelar> para detener)"));
    busyScope.emplace(*this);
    writeOutputSignal();
    if (!worker) {
        busyScope.reset();
        done(mrCancel);
    }
}

void TFormPreProcess::saveFinished()
{
    if (!worker)
        return;
    worker->wait();
    const bool ok = worker->isSaved() && !cancelRequested;
    QString error;
    if (worker->hasFailed())
        error = worker->failure().empty() ? text("Error no especificado durante el procesamiento")
                                          : QString::fromStdString(worker->failure());
    worker.reset();
    workerWait.quit();
    // The preview shows the copy itself again, where the user was looking.
    const double shownFrom = ecgDisplay->getStartTime();
    ecgDisplay->setSignal(checkDenoise->isChecked() ? pipeline->filtered() : pipeline->amplified());
    ecgDisplay->setStartTime(shownFrom);
    shownSignal.reset();
    shownGate.reset();
    busyScope.reset();

    saved = ok;
    btContinue->setEnabled(true);
    if (!error.isEmpty()) {
        // The copy is incomplete: the caller deletes the scratch file.
        holter::userMessages().showMessage(this, error);
        done(mrCancel);
        return;
    }
    if (saved)
        lbStatus->setText(text("Presione <Continuar> para seguir adelante con el ECG modificado. "
                              "Presione <Cancelar> para finalizar sin realizar cambios."));
    else
        done(mrCancel);
}

void TFormPreProcess::btContinueClick()
{
    done(saved ? mrOk : mrContinue);
}

void TFormPreProcess::btCancelClick()
{
    if (saved)
        done(mrCancel);
    else {
        cancelRequested = true;
        if (worker)
            worker->requestStop();
    }
}
