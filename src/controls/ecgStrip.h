#pragma once
// The ECG strip kept apart from its window: what one view shows and its
// drawing into an image (paper, highlight, selection, traces, labels,
// marks). The control only routes input and holds the scroll bar.
#include "controls/ecgStripGeometry.h"
#include "platform/draw/colorCodeMap.h"

#include <QImage>
#include <QRect>

#include <vector>

class TBeat;
class TBeatClassification;
class TBeatList;
class TSignal;

namespace holter {

struct TFrameColors;

// What one view of the strip shows.
struct TEcgStripState {
    TSignal* signal = nullptr;
    TBeatList* beatList = nullptr;
    TBeatClassification* beatClassification = nullptr;
    int selectedBeatId = -1;
    double startTime = 0.0;
    double viewTime = 10.0;
    bool visibleChannels[4] = {true, true, true, true};
    double verticalOffset = 0.0;
    bool cubic = false; // cubic resampling of the traces, else straight lines
    bool sampleMarks = false;
    double heightUnit = 1.0; // mV per cm
    double signalStart = 0.0; // days since 1899-12-30; 0 shows no date
    bool showAnnotations = true;
    ColorCodeMap colorCodes;
    double highlightStart = 0.0, highlightEnd = 0.0;

    double duration() const;
    // Visible channels among the signal's first four, in channel order.
    std::vector<int> visibleList() const;
    int visibleCount() const { return static_cast<int>(visibleList().size()); }
    EcgGeometry geometry(int width, int height) const;
    // The columns [left, right) the beat covers on a width x height image;
    // (0, 0, 0, 0) outside the view.
    QRect section(const TBeat& beat, int width, int height) const;
};

// Draws the view into an RGB32 image: paper, highlight, selection (with its
// focus frame when focused), grid, traces, labels and annotations.
void drawEcgStrip(QImage& image, const TEcgStripState& state, bool focused, const TFrameColors& frame);

} // namespace holter
