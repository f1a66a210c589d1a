#pragma once
// The average-beat view: the average of one channel over the seconds that
// end with the selected beat, with twelve draggable wave cursors and the
// thirteen measures they give.
#include "views/averageBeatPicture.h"
#include "views/ui/studyFrame.h"

#include "model/beat.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QToolButton;
class TBeatAverager;

class TFrameAverage : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameAverage(QWidget* owner);
    ~TFrameAverage() override;

    void setStudy(THolterStudy* study) override;
    void refresh() override;
    void showBeat(int beatIndex) override;

    void computeMeasures();
    void paintAverage();

    // The tool bar's handlers.
    void channelClick(int channel);
    void cursorsClick(bool waves, bool st);
    void edScaleChange();
    void cbTimeRangeChange();
    // Mouse on the picture at x, with or without the left button.
    void pbAverageBeatMouseMove(int x, bool leftButton);

    THolterStudy* study = nullptr;
    std::unique_ptr<TBeatAverager> averager;
    holter::TAverageBeatPicture picture;
    int selectedBeat = 0;
    double timeRange = 10.0;
    int channel = 0;

    QWidget* pbAverageBeat = nullptr;
    QToolButton* sbChannel[3] = {};
    QToolButton* btCursorsAll = nullptr;
    QToolButton* btCursorsWave = nullptr;
    QToolButton* btCursorsST = nullptr;
    QLineEdit* edScale = nullptr;
    QComboBox* cbTimeRange = nullptr;

private:
    void enableChannels();
    // The wave cursors on the waves of the beats averaged, on the channel
    // shown; without beats they stay where they are.
    void placeWaveCursors();
    std::vector<TBeat> averagedBeats;
    // A new average in a scale at which it fits, until the user types one.
    void fitScale();
    bool userScale = false;
};
