#include "views/ui/fUserSTMeasure.h"

#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/userMessages.h"
#include "views/beatAverager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kRelativeToJ = "FormUserSTMeasure/STLevelRelativeToJ";

// The paint box of the averages.
class AverageGrid : public QWidget {
public:
    explicit AverageGrid(TFormUserSTMeasure* form) : QWidget(form), form(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        holter::guarded(holter::HandlerGuard::logging("manual ST averages"), [this] {
            QPainter p(this);
            p.fillRect(rect(), palette().window());
            if (form->averager)
                holter::paintSTAverages(p, rect(), *form->averager, form->calipers, palette().window().color());
        });
    }

private:
    TFormUserSTMeasure* form;
};

} // namespace

TFormUserSTMeasure::TFormUserSTMeasure(holter::Settings* settings_, THolterStudy& study_, QWidget* parent)
    : THolterDialog(parent), study(study_), settings(settings_)
{
    setObjectName(QStringLiteral("FormUserSTMeasure"));
    setWindowTitle(text("Medición manual de parámetros ST"));
    unknownError = text("Error no especificado durante el procesamiento");
    resize(624, 409);

    lbStatus = new QLabel(text("Presione <Iniciar> para comenzar"), this);
    gaugeProgress = new QProgressBar(this);
    gaugeProgress->setRange(0, 100);
    btStart = new QPushButton(text("Iniciar"), this);
    btPause = new QPushButton(text("Pausa"), this);
    btStop = new QPushButton(text("Finalizar"), this);
    btCancel = new QPushButton(text("Cancelar"), this);
    rbSTLevelRelativeToST = new QRadioButton(text("Punto ST"), this);
    rbSTLevelRelativeToJ = new QRadioButton(text("Punto J"), this);
    pbAverageBeatGrid = new AverageGrid(this);
    pbAverageBeatGrid->setMinimumSize(593, 249);

    auto* top = new QHBoxLayout;
    auto* progress = new QVBoxLayout;
    progress->addWidget(lbStatus);
    progress->addWidget(gaugeProgress);
    top->addLayout(progress, 1);
    top->addWidget(btStart);
    top->addWidget(btPause);
    top->addWidget(btStop);

    auto* reference = new QHBoxLayout;
    reference->addWidget(new QLabel(text("Referencia de desnivel ST:"), this));
    reference->addWidget(rbSTLevelRelativeToST);
    reference->addWidget(rbSTLevelRelativeToJ);
    reference->addStretch();

    auto* caliperRow = new QHBoxLayout;
    const char* caliperNames[3] = {"ISO", "J", "ST"};
    using holter::i18n::textId;
    const char* channelNames[3] = {textId("Canal 1"), textId("Canal 2"), textId("Canal 3")};
    for (int c = 0; c < 3; ++c) {
        channelCalipers[c] = new QWidget(this);
        auto* column = new QGridLayout(channelCalipers[c]);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(text(channelNames[c]), this), 0, 0, 1, 3);
        for (int k = 0; k < 3; ++k) {
            column->addWidget(new QLabel(QString::fromLatin1(caliperNames[k]), this), 1, k, Qt::AlignHCenter);
            auto* pair = new QHBoxLayout;
            pair->setSpacing(0);
            for (int side = 0; side < 2; ++side) {
                auto* b = new QToolButton(this);
                b->setArrowType(side == 0 ? Qt::LeftArrow : Qt::RightArrow);
                b->setAutoRepeat(true);
                b->setProperty("channel", c);
                caliperButtons[c][k][side] = b;
                pair->addWidget(b);
                connect(b, &QToolButton::clicked, this,
                        [this, c, k, side] { caliperClick(c, k, side == 0 ? -1 : +1); });
            }
            column->addLayout(pair, 2, k, Qt::AlignHCenter);
        }
        caliperRow->addWidget(channelCalipers[c]);
        caliperRow->addStretch();
    }

    auto* note = new QLabel(text("NOTA: Puede ajustar los cursores de medición y cambiar el punto de referencia para "
                                 "el desnivel durante el procesamiento. Esto afectará a todos los latidos procesados "
                                 "a partir de la modificación."),
                            this);
    note->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(btCancel, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(reference);
    layout->addLayout(caliperRow);
    layout->addWidget(pbAverageBeatGrid, 1);
    layout->addLayout(bottom);

    const std::string stored = settings ? settings->value(kRelativeToJ) : std::string();
    relativeToJ = stored == "true" || stored == "1";
    (relativeToJ ? rbSTLevelRelativeToJ : rbSTLevelRelativeToST)->setChecked(true);

    connectGuarded(btStart, &QPushButton::clicked, &TFormUserSTMeasure::btStartClick);
    connectGuarded(btPause, &QPushButton::clicked, &TFormUserSTMeasure::btPauseClick);
    connectGuarded(btStop, &QPushButton::clicked, &TFormUserSTMeasure::btStopClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormUserSTMeasure::reject);
    connect(rbSTLevelRelativeToST, &QRadioButton::clicked, this, [this] { setRelativeToJ(false); });
    connect(rbSTLevelRelativeToJ, &QRadioButton::clicked, this, [this] { setRelativeToJ(true); });
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] { tick(); });
}

TFormUserSTMeasure::~TFormUserSTMeasure() = default;

ModalResult TFormUserSTMeasure::showModal()
{
    if (!study.signal || !study.beats)
        throw holter::DialogError("TFormUserSTMeasure : no se determinó el estudio a procesar");
    gaugeProgress->setValue(0);
    btStart->setEnabled(true);
    btPause->setEnabled(false);
    btPause->setText(text("Pausa"));
    btStop->setEnabled(false);
    btCancel->setEnabled(true);
    btCancel->setFocus();
    measurementStarted = false;
    lbStatus->setText(text("Presione <Iniciar> para comenzar"));
    prepareMeasurement();
    return execute();
}

void TFormUserSTMeasure::prepareMeasurement()
{
    calipers = holter::defaultSTCalipers(*study.signal);
    averager = std::make_unique<TBeatAverager>(study.signal, study.beats);
    for (int c = 0; c < 3; ++c)
        channelCalipers[c]->setVisible(c < study.signal->channelCount);
    // The preview: the first minute of valid beats.
    TBeat beat;
    if (study.beats->getFirstBeat(beat)) {
        const double until = beat.time + 60.0;
        do {
            if (beat.time >= until)
                break;
            if (beat.valid)
                averager->addBeat(beat);
        } while (study.beats->getNextBeat(beat.index, beat));
    }
    pbAverageBeatGrid->update();
}

void TFormUserSTMeasure::btStartClick()
{
    measurementStarted = true;
    stopRequested = false;
    paused = false;
    btStart->setEnabled(false);
    btCancel->setEnabled(false);
    btPause->setEnabled(true);
    btStop->setEnabled(true);
    lbStatus->setText(text("Procesando..."));
    run = std::make_unique<holter::TSTMeasurementRun>(*averager, *study.beats);
    busyRun.emplace(*this);
    try {
        run->start();
    } catch (const std::exception& e) {
        failed(text("Error durante el procesamiento: ") + QString::fromUtf8(e.what()));
        return;
    }
    timer.start();
}

void TFormUserSTMeasure::tick()
{
    if (!run)
        return;
    try {
        if (stopRequested || run->finished()) {
            finish(!stopRequested);
            return;
        }
        if (run->step(beatsPerTick, calipers, relativeToJ))
            pbAverageBeatGrid->update();
        gaugeProgress->setValue(run->progress());
        if (run->finished() && !stopRequested)
            finish(true);
    } catch (const std::exception& e) {
        failed(text("Error durante el procesamiento: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        failed(text("Error no especificado durante el procesamiento"));
    }
}

void TFormUserSTMeasure::failed(const QString& message)
{
    timer.stop();
    holter::userMessages().showMessage(this, message);
    finish(false);
}

void TFormUserSTMeasure::finish(bool completed)
{
    timer.stop();
    // The measured levels reach the file now, not at the study's next save.
    if (run)
        holter::guarded(guard(), [this] { study.beats->flush(); });
    run.reset();
    busyRun.reset();
    lbStatus->setText(text("Procesamiento finalizado."));
    pbAverageBeatGrid->update();
    done(completed ? mrOk : mrCancel);
}

void TFormUserSTMeasure::btPauseClick()
{
    paused = !paused;
    btPause->setText(paused ? text("Continuar") : text("Pausa"));
    // Paused, the run waits for the next click without working.
    if (run && paused)
        timer.stop();
    else if (run)
        timer.start();
}

void TFormUserSTMeasure::btStopClick()
{
    stopRequested = true;
    // A paused run ends too.
    if (run)
        timer.start();
}

void TFormUserSTMeasure::caliperClick(int channel, int caliper, int delta)
{
    if (!averager || channel < 0 || channel >= TBeat::maxChannels)
        return;
    holter::TSTCalipers& k = calipers[channel];
    int& offset = caliper == 0 ? k.iso : caliper == 1 ? k.j : k.st;
    holter::moveSTCaliper(offset, delta, averager->preSamples, averager->windowLength);
    pbAverageBeatGrid->update();
}

void TFormUserSTMeasure::setRelativeToJ(bool toJ)
{
    if (toJ == relativeToJ)
        return;
    relativeToJ = toJ;
    if (settings)
        holter::guarded(guard(), [this] { settings->setValue(kRelativeToJ, relativeToJ ? "true" : "false"); });
}

void TFormUserSTMeasure::done(int result)
{
    // The averager goes with the showing; never under a running loop.
    if (run)
        return;
    averager.reset();
    THolterDialog::done(result);
}
