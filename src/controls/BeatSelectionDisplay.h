#pragma once
// Grid of the beats of one class (or of the beats not classified, 0, or the
// deleted beats, -1): each cell shows the beat's shape per channel and its
// RR interval, coloured by how premature the beat is.
#include "controls/GridControlBase.h"

#include "model/vector.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TBeat;
class TBeatClass;
class TBeatClassification;

namespace holter {
// The RR corner text of a beat and its colour (0x00BBGGRR): green on time,
// turning red as the beat comes up to 0.5 s early.
struct TRRText {
    QString text;
    std::uint32_t color;
};
TRRText rrText(double rr, double meanRR);
} // namespace holter

class TBeatSelectionDisplay : public TGridControlBase {
    Q_OBJECT
public:
    explicit TBeatSelectionDisplay(QWidget* parent = nullptr);

    TBeatClass* getSelectedClass() const;
    void setBeatClassification(TBeatClassification* classification);
    void setSelectedClassId(int id);
    void setSelectedBeatId(int beatIndex);
    int getMultipleSelectionCount() const;
    // Beat-list indices of the beats in the marked cells, in cell order.
    std::vector<int> getMultipleSelectionBeats() const;

    // 0.5 s of one channel from 0.1 s before the beat's fiducial point, mean
    // removed, scaled to unit norm.
    static Vector getBeatPattern(const TBeat* beat, int channel);

    TBeatClassification* beatClassification = nullptr;
    int selectedClassId = -999;
    int selectedBeatId = -1;

signals:
    void OnSelectBeat(QObject* sender);

protected:
    bool hasCells() const override { return getSelectedClass() != nullptr; }
    int cellCount() const override;
    void refreshCells() override;
    bool canSelectCell(int i) override;
    void selectionChanged() override;
    void drawCell(holter::GdiCanvas& canvas, int i, int x, int y) override;
};
