#include "controls/BeatSelectionDisplay.h"

#include "controls/selectionBox.h"
#include "platform/draw/tColor.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/check.h"

#include <QLocale>

#include <algorithm>

using namespace holter;

namespace holter {
TRRText rrText(double rr, double meanRR)
{
    double d = rr - meanRR;
    if (d > 0)
        d = 0;
    if (d < -0.5)
        d = -0.5;
    const int k = static_cast<int>(-2 * d * 127);
    // A number shown to the user, so in the user's locale.
    const QString text = rr >= 0 ? QStringLiteral("RR=") + QLocale().toString(rr, 'f', 2)
                                 : QStringLiteral("RR=---");
    return {text, tColor(2 * k, 127 - k, 0)};
}
} // namespace holter

TBeatSelectionDisplay::TBeatSelectionDisplay(QWidget* parent) : TGridControlBase(parent) {}

TBeatClass* TBeatSelectionDisplay::getSelectedClass() const
{
    if (!beatClassification)
        return nullptr;
    if (selectedClassId > 0)
        return beatClassification->getClass(selectedClassId);
    if (selectedClassId == 0)
        return beatClassification->getUnclassifiedClass();
    if (selectedClassId == -1)
        return beatClassification->getDeletedBeatsClass();
    return nullptr;
}

int TBeatSelectionDisplay::cellCount() const
{
    const TBeatClass* cls = getSelectedClass();
    return cls ? cls->getBeatCount() : 0;
}

void TBeatSelectionDisplay::refreshCells()
{
    // Beats leave or join the shown class: the selection stays with its beat,
    // so the box shows the beat the owner shows in the strip.
    const TBeatClass* cls = getSelectedClass();
    if (selectedBeatId < 0)
        return;
    if (!cls) {
        // The class went with its last beat: nothing is selected.
        selectedBeatId = -1;
        return;
    }
    const auto& beats = cls->beatIndices;
    const auto it = std::find(beats.begin(), beats.end(), selectedBeatId);
    if (it != beats.end()) {
        selectedIndex = static_cast<int>(it - beats.begin());
        return;
    }
    // The beat has left the class: the selection is the beat highlighted in
    // its place, so that the next edit reaches the beat the grid shows.
    selectedIndex = std::clamp(selectedIndex, 0, std::max(static_cast<int>(beats.size()) - 1, 0));
    selectedBeatId = beats.empty() ? -1 : beats[static_cast<size_t>(selectedIndex)];
}

void TBeatSelectionDisplay::setBeatClassification(TBeatClassification* classification)
{
    beatClassification = classification;
    recalcSize();
    marks.clear();
    changed();
}

void TBeatSelectionDisplay::setSelectedClassId(int id)
{
    if (!beatClassification || id == selectedClassId)
        return;
    selectedClassId = id;
    recalcSize();
    selectedIndex = 0;
    marks.assign(static_cast<size_t>(cellCount()), 0);
    selectionChanged();
    changed();
}

void TBeatSelectionDisplay::setSelectedBeatId(int beatIndex)
{
    TBeatClass* cls = getSelectedClass();
    if (beatIndex == selectedBeatId || !cls)
        return;
    for (int i = 0; i < cls->getBeatCount(); ++i) {
        if (cls->beatIndices[static_cast<size_t>(i)] == beatIndex) {
            selectedIndex = i;
            selectionChanged();
            changed();
            return;
        }
    }
}

int TBeatSelectionDisplay::getMultipleSelectionCount() const
{
    return hasCells() ? markCount() : 0;
}

std::vector<int> TBeatSelectionDisplay::getMultipleSelectionBeats() const
{
    std::vector<int> out;
    const TBeatClass* cls = getSelectedClass();
    if (!cls)
        return out;
    for (int i : markedCells()) {
        TBeat beat;
        if (cls->getBeat(i, beat))
            out.push_back(beat.index);
    }
    return out;
}

Vector TBeatSelectionDisplay::getBeatPattern(const TBeat* beat, int channel)
{
    const int rate = beat->signal ? beat->signal->samplingRate : 0;
    const int n = static_cast<int>(rate * (0.1 + 0.4));
    HOLTER_CHECK(n >= 1, "beat pattern length");
    Vector v(n);
    const double f = beat->getChannelValue(channel, TChannelMeasure::Fiducial);
    beat->signal->getSamples(channel, static_cast<int>((f - 0.1) * rate), n, v.data);
    v.subtractValue(v.mean());
    v.normalize();
    return v;
}

bool TBeatSelectionDisplay::canSelectCell(int i)
{
    TBeat beat;
    return getSelectedClass()->getBeat(i, beat) && beat.index != selectedBeatId;
}

void TBeatSelectionDisplay::selectionChanged()
{
    // An empty class (or none) names no beat of the recording.
    selectedBeatId = -1;
    if (TBeatClass* cls = getSelectedClass()) {
        TBeat beat;
        if (cls->getBeat(selectedIndex, beat))
            selectedBeatId = beat.index;
    }
    emit OnSelectBeat(this);
}

void TBeatSelectionDisplay::drawCell(GdiCanvas& canvas, int i, int x, int y)
{
    TBeatClass* cls = getSelectedClass();
    TBeat beat;
    if (!cls->getBeat(i, beat))
        return;
    std::uint32_t color = 0;
    if (selectedClassId == -1)
        color = kTraceGrey;
    else if (selectedClassId != 0)
        color = classColor(colorCodes, cls->label);
    const TSignal* signal = beatClassification->signal;
    const int channels = signal ? signal->channelCount : 0;
    std::vector<Vector> shapes;
    if (beat.signal && beat.signal->samplingRate * 0.5 >= 1)
        for (int m = 0; m < channels; ++m)
            shapes.push_back(getBeatPattern(&beat, m));
    drawTraces(canvas, x, y, shapes, color);
    if (canvas.textWidth(QStringLiteral("RR=0.00")) < cellWidth()) {
        const TRRText rr = rrText(cls->beats->wholeRR(beat), beat.getGlobalValue(TGlobalMeasure::MeanRR));
        drawCornerText(canvas, x, y, rr.text, rr.color);
    }
}
