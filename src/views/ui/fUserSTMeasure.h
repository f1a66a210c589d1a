#pragma once
// Measures the ST level and slope of every beat of a study again, with
// three calipers per channel placed on a running average beat. The run
// works a chunk of beats per timer tick, so the dialog stays responsive;
// while it runs, Esc and the close box act as "Finalizar".
#include "platform/ui/holterDialog.h"
#include "views/stMeasurement.h"

#include <QTimer>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class THolterStudy;
class TBeatAverager;

namespace holter {
class Settings;
}

class TFormUserSTMeasure : public THolterDialog {
    Q_OBJECT
public:
    // Measures the beats of `study`; `settings` keeps the ST reference
    // between runs (may be null).
    TFormUserSTMeasure(holter::Settings* settings, THolterStudy& study, QWidget* parent = nullptr);
    ~TFormUserSTMeasure() override;

    // Prepares the preview and shows the dialog modally: 1 after a whole
    // run, 2 after "Finalizar", an error or "Cancelar". DialogError for a
    // study without its recording or beats.
    ModalResult showModal();

    void btStartClick();
    void btPauseClick();
    void btStopClick();
    // Moves caliper 0 (ISO), 1 (J) or 2 (ST) of a channel one sample.
    void caliperClick(int channel, int caliper, int delta);
    void setRelativeToJ(bool toJ);
    // The level each channel's calipers give on its average, as the picture
    // writes it over the channel ("Nivel ST: -1,2 mm"), marked when no ST
    // segment could have it.
    std::array<holter::STColumnCaption, TBeat::maxChannels> levelCaptions() const;

    bool isRunning() const { return run != nullptr; }

    THolterStudy& study;
    // Whether a run started in the last showing, however it ended.
    bool measurementStarted = false;
    bool relativeToJ = false;
    bool paused = false;
    bool stopRequested = false;
    holter::STCaliperSet calipers{};
    std::unique_ptr<TBeatAverager> averager;
    // Beats worked per timer tick.
    int beatsPerTick = 200;

    QLabel* lbStatus = nullptr;
    QProgressBar* gaugeProgress = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btPause = nullptr;
    QPushButton* btStop = nullptr;
    QPushButton* btCancel = nullptr;
    QRadioButton* rbSTLevelRelativeToST = nullptr;
    QRadioButton* rbSTLevelRelativeToJ = nullptr;
    QWidget* pbAverageBeatGrid = nullptr;
    // [channel][caliper][0 left, 1 right]
    QToolButton* caliperButtons[3][3][2] = {};
    // A channel's calipers under its lead's name; only the recording's
    // channels show.
    QWidget* channelCalipers[3] = {};
    QLabel* channelNames[3] = {};

protected:
    void cancelWhileBusy() override { btStopClick(); }
    void done(int result) override;

private:
    void prepareMeasurement();
    void tick();
    void finish(bool completed);
    void failed(const QString& message);
    // Whether the user, told which levels no ST segment could have, still
    // wants them written; true when every level is plausible.
    bool implausibleLevelsAccepted();
    // What the run changed, lead by lead, told once it has ended.
    void tellChanges();

    holter::Settings* settings;
    std::unique_ptr<holter::TSTMeasurementRun> run;
    std::optional<BusyScope> busyRun;
    QTimer timer;
};
