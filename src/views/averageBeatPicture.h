#pragma once
// The average-beat view's picture: ECG-paper grid, the average trace, the
// wave cursors and the measurement panel, drawn into a rectangle; and the
// mouse arithmetic of its cursors. The plot takes all but the right 300 px.
#include "model/vector.h"
#include "views/averageMeasures.h"

#include <QRect>
#include <QSize>

#include <array>

class QFontMetrics;
class QPainter;

namespace holter {

struct TAverageBeatPicture {
    std::array<TAverageCursor, kAverageCursorCount> cursors;
    std::array<TAverageMeasure, kAverageMeasureCount> measures;
    int hotCursor = -1;
    Vector average;
    int rate = 250;
    int windowLength = 199;
    double scale = 1.0;     // mV/cm
    double range = 2.0;     // signal maxValue - minValue, mV
    int resolutionBits = 8;
    // False while no beat went into the average: the panel then shows no
    // values (the cursors alone would read as measurements).
    bool averaged = true;

    // The average's duration, s.
    double duration() const { return static_cast<double>(windowLength) / rate; }
};

inline constexpr int kAveragePanelWidth = 300;

// A measure's value as the panel shows it: three decimals with the interface
// language's decimal separator, then the unit; "---" while nothing averaged,
// "–" for a value that cannot be.
QString averageMeasureText(const TAverageBeatPicture& picture, int measure);

// Where the measurement panel stands in a picture drawn into rect: its box at
// the top right, wide enough for the widest name and value line in the fonts
// given, and the x of the name and value columns.
struct TAveragePanelLayout {
    QRect box;
    int nameX = 0;
    int valueX = 0;
    int firstBaseline = 0;
    int lineHeight = 15;
};
TAveragePanelLayout averagePanelLayout(const TAverageBeatPicture& picture, const QRect& rect, const QFontMetrics& bold,
                                       const QFontMetrics& regular);

// Also renames cursor ST after the J to ST distance.
void paintAverageBeat(QPainter& painter, const QRect& rect, TAverageBeatPicture& picture);

// The smallest of the usual scales (1, 2, 5, 10, 20 mV/cm) at which the
// whole average fits the plot of a picture of that size; the largest of
// them when none does, the first when the picture has no room yet.
double fittingAverageScale(const TAverageBeatPicture& picture, const QSize& size);

// The first visible and known cursor whose line lies within 3 px of x; -1
// for none.
int averageCursorAt(const std::array<TAverageCursor, kAverageCursorCount>& cursors, int x, int width,
                    double duration);
// The position of a cursor dragged to x, x kept within the plot.
double averageCursorPosition(int x, int width, double duration);

} // namespace holter
