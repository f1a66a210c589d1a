#pragma once
// The compressed ECG view: pages of stacked lines of the recording with
// the beats coloured by type; a beat picked here is shown in the strip.
#include "views/beatColorCodes.h"
#include "views/ui/studyFrame.h"

#include <memory>

class QComboBox;
class TCompressedEcgDisplay;

namespace holter {
class TChannelToggles;
class TJumpToTime;
} // namespace holter

class TFrameCompressedECG : public TStudyFrame {
    Q_OBJECT
public:
    // The beats are drawn in the given colours.
    TFrameCompressedECG(QWidget* owner, holter::BeatColors beatColors);
    ~TFrameCompressedECG() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void studyClosing() override;

    TCompressedEcgDisplay* display;
    QComboBox* cbLines;
    QComboBox* cbSecsLine;
    QComboBox* cbHeightFactor;
    holter::TChannelToggles* channels;
    holter::TJumpToTime* jumpToTime;

private:
    void heightFactorChanged(const QString& text);

    const holter::BeatColors beatColors;
};
