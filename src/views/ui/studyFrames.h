#pragma once
// Where the study window gets its frames, one per view: a row per view in the
// frame table of studyFrames.cpp, found by its View, with what the window
// does with what the frame announces. The table is checked on first use, at
// start-up: a view without a row or with two is a fault of the build that
// stops the program, naming the view.
#include "views/viewLayout.h"

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TStudyFrame;
struct TStudyFrameContext;

namespace holter {

using StudyFrameFactory = std::function<TStudyFrame*(QWidget* owner, const TStudyFrameContext& context)>;

// What the window does with a selection a frame announces (a signal of
// TStudyFrame), passing it on to the other views.
enum class FrameRoute : std::uint8_t {
    StripBeat,       // selectBeat on the strip: the data panel, and the average view while shown
    StripEventAdded, // eventAdded: the events view lists it
    StripBeatClass,  // beatDoubleClicked: the classification view shows the beat's class
    BeatToStrip,     // selectBeat: the strip shows the beat
    EventToStrip,    // selectEvent: the strip centres and highlights the event
    TimeToStrip,     // selectTime: the strip centred on the time
    HourToStrip,     // selectTime: the strip starts at the hour
    SpanToStrip,     // selectSpan: the strip centres and highlights the span
};
using FrameRoutes = std::vector<FrameRoute>;
// The routes of a frame that announces nothing.
inline const FrameRoutes kAnnouncesNothing{};

struct StudyFrameRow {
    View view;
    // Before the factory, so that a row without its routes does not compile:
    // a selection the window does not pass on is a fault, never a default.
    FrameRoutes routes;
    StudyFrameFactory create;
};

// The rows, or std::logic_error naming the first view that has no row, two
// rows or a row without a factory.
std::vector<StudyFrameRow> checkedFrameRows(std::vector<StudyFrameRow> rows);
// Reads the window's frame table, so that a fault in it stops the start.
void checkStudyFrames();
// What the window does with the view's selections.
const FrameRoutes& frameRoutes(View view);
// The view's frame, owned by `owner` and built with what the window hands it.
TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context);

} // namespace holter
