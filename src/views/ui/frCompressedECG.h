#pragma once
// The compressed ECG view: pages of stacked lines of the recording with
// the beats coloured by type; a beat picked here is shown in the strip.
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
    explicit TFrameCompressedECG(QWidget* owner);
    ~TFrameCompressedECG() override;

    void setStudy(THolterStudy* study) override;
    void studyClosing() override;

    TCompressedEcgDisplay* display;
    QComboBox* cbLines;
    QComboBox* cbSecsLine;
    QComboBox* cbHeightFactor;
    holter::TChannelToggles* channels;
    holter::TJumpToTime* jumpToTime;

private:
    class Observer;
    void heightFactorChanged(const QString& text);

    std::unique_ptr<Observer> observer;
};
