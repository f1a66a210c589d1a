#include "views/ui/fUserSTMeasure.h"

#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/userMessages.h"
#include "views/beatAverager.h"
#include "views/studyResults.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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
                holter::paintSTAverages(p, rect(), *form->averager, form->calipers, palette().window().color(),
                                        form->levelCaptions());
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
    for (int c = 0; c < 3; ++c) {
        channelCalipers[c] = new QWidget(this);
        auto* column = new QGridLayout(channelCalipers[c]);
        column->setContentsMargins(0, 0, 0, 0);
        // The lead's name, as the views and the report call it.
        channelNames[c] = new QLabel(QString::fromStdString(holter::studyChannelName(&study, c)), this);
        column->addWidget(channelNames[c], 0, 0, 1, 3);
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
    averager = std::make_unique<TBeatAverager>(study.signal, study.beats);
    for (int c = 0; c < 3; ++c)
        channelCalipers[c]->setVisible(c < study.signal->channelCount);
    // The preview: the first minute of valid beats.
    std::vector<TBeat> taken;
    TBeat beat;
    if (study.beats->getFirstBeat(beat)) {
        const double until = beat.time + 60.0;
        do {
            if (beat.time >= until)
                break;
            if (beat.valid && averager->addBeat(beat))
                taken.push_back(beat);
        } while (study.beats->getNextBeat(beat.index, beat));
    }
    // The calipers start where the detector measured, on the preview's
    // beats: their isoelectric line, QRS end and ST point.
    calipers = holter::delineatedSTCalipers(*averager, taken);
    pbAverageBeatGrid->update();
}

namespace {

// A level in mm to one decimal; a level that rounds to zero reads 0,0, never -0,0.
std::string mmText(double level)
{
    double shown = std::round(level * 10.0) / 10.0;
    if (shown == 0.0)
        shown = 0.0;
    return QLocale().toString(shown, 'f', 1).toStdString();
}

} // namespace

std::array<holter::STColumnCaption, TBeat::maxChannels> TFormUserSTMeasure::levelCaptions() const
{
    std::array<holter::STColumnCaption, TBeat::maxChannels> out;
    if (!averager || averager->count == 0)
        return out;
    const std::string format = holter::i18n::translateFormat(holter::i18n::kDefaultDomain, "Nivel ST: %s mm");
    for (int c = 0; c < std::min(study.signal->channelCount, int(TBeat::maxChannels)); ++c) {
        const double level = holter::stLevelMm(*averager, c, calipers[c], relativeToJ);
        out[std::size_t(c)].text =
            QString::fromStdString(holter::i18n::fillIn(format, {mmText(level)}));
        out[std::size_t(c)].warn = !(std::fabs(level) <= holter::kPlausibleStLevelMm);
    }
    return out;
}

namespace {

// The question before a level no ST segment has is written.
QString implausibleLevelMessage(const std::string& lead, double level)
{
    return QString::fromStdString(holter::i18n::fillIn(
        holter::i18n::translateFormat(
            holter::i18n::kDefaultDomain,
            "Con estos cursores el nivel ST de %s es de %s mm: ningún segmento ST se aleja tanto de la línea de base, "
            "los cursores parecen estar sobre el QRS o la onda T. ¿Escribir ese nivel en todos los latidos?"),
        {lead, mmText(level)}));
}

} // namespace

bool TFormUserSTMeasure::implausibleLevelsAccepted()
{
    for (int c = 0; c < std::min(study.signal->channelCount, int(TBeat::maxChannels)); ++c) {
        const double level = holter::stLevelMm(*averager, c, calipers[c], relativeToJ);
        if (std::fabs(level) <= holter::kPlausibleStLevelMm)
            continue;
        // Writing replaces every beat's level: only Yes does it.
        if (!holter::userMessages().confirmDeletion(this, implausibleLevelMessage(holter::studyChannelName(&study, c), level)))
            return false;
    }
    return true;
}

void TFormUserSTMeasure::tellChanges()
{
    if (!run)
        return;
    // Written as the report writes its mean level.
    auto mean = [](double sum, int n) {
        return n > 0 ? holter::formatFloat(QStringLiteral("0.0"), sum / n).toStdString() : std::string("–");
    };
    const std::string line =
        holter::i18n::translateFormat(holter::i18n::kDefaultDomain, "%s: nivel ST medio %s mm (antes %s mm)");
    // The means the report prints, before and after: of the beats the ST
    // figures count.
    const int measured = run->measured();
    QStringList lines;
    for (int c = 0; c < std::min(study.signal->channelCount, int(TBeat::maxChannels)); ++c) {
        const holter::TSTMeasurementRun::Change& change = run->changes()[std::size_t(c)];
        if (change.afterCount == 0)
            continue;
        lines.append(QString::fromStdString(holter::i18n::fillIn(
            line, {holter::studyChannelName(&study, c), mean(change.after, change.afterCount),
                   mean(change.before, change.beforeCount)})));
    }
    if (measured == 0)
        return;
    const std::string head = holter::i18n::translatePlural(
        holter::i18n::kDefaultDomain,
        holter::i18n::pluralId("Se midió de nuevo el ST de %i latido.", "Se midió de nuevo el ST de %i latidos."),
        static_cast<unsigned long>(measured));
    char buffer[256];
    // translatePlural keeps the one integer conversion of the original.
    std::snprintf(buffer, sizeof buffer, head.c_str(), measured);
    lines.prepend(QString::fromUtf8(buffer));
    holter::userMessages().showInformation(this, lines.join(QLatin1Char('\n')));
}

void TFormUserSTMeasure::btStartClick()
{
    // The measurement writes every beat: refused, with why, as any edit.
    study.checkEditable();
    if (!averager || !implausibleLevelsAccepted())
        return;
    measurementStarted = true;
    stopRequested = false;
    paused = false;
    btStart->setEnabled(false);
    btCancel->setEnabled(false);
    btPause->setEnabled(true);
    btStop->setEnabled(true);
    lbStatus->setText(text("Procesando..."));
    run = std::make_unique<holter::TSTMeasurementRun>(*averager, *study.beats, study.classification);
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
    // The measured levels reach the file now, not at the study's next save,
    // and every view that shows a beat's level shows the new one (also when
    // the file could not take them: they are in memory).
    if (run) {
        holter::guarded(guard(), [this] {
            storeStudyEdit(study.id, StudyEdit::MeasureST, [this] { study.beats->flush(); });
        });
        if (run->measured() > 0)
            holter::guarded(guard(), [this] { study.beatMeasuresChanged(); });
    }
    tellChanges();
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
    // The level shown follows the reference.
    pbAverageBeatGrid->update();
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
