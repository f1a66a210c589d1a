#pragma once
// Where the study window gets its fourteen frames: a row per view in the
// frame table of studyFrames.cpp, found by its View. The table is checked on
// first use, at start-up: a view without a row or with two is a fault of the
// build that stops the program, naming the view.
#include "views/viewLayout.h"

#include <functional>
#include <vector>

class QWidget;
class TStudyFrame;
struct TStudyFrameContext;

namespace holter {

using StudyFrameFactory = std::function<TStudyFrame*(QWidget* owner, const TStudyFrameContext& context)>;

struct StudyFrameRow {
    View view;
    StudyFrameFactory create;
};

// The rows, or std::logic_error naming the first view that has no row, two
// rows or a row without a factory.
std::vector<StudyFrameRow> checkedFrameRows(std::vector<StudyFrameRow> rows);
// Reads the window's frame table, so that a fault in it stops the start.
void checkStudyFrames();
// The view's frame, owned by `owner` and built with what the window hands it.
TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context);

} // namespace holter
