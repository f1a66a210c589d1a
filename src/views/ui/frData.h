#pragma once
// The beat-data panel: what processing measured for the beat last selected
// in the strip, as a read-only tree.
#include "views/ui/studyFrame.h"

#include <memory>

class QTreeWidget;

class TFrameData : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameData(QWidget* owner);
    ~TFrameData() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;
    void showBeat(int beatIndex) override;

    THolterStudy* study = nullptr;
    double recordingStart = 0;
    // No beat at first, so the first selection shows even beat 0.
    int shownBeatId = -1;
    QTreeWidget* treeData;

private:
};
