#pragma once
// Where the study window gets its fourteen frames: each view's kind joins
// the table in studyFrames.cpp with its factory as it is built. A view
// without one shows a placeholder frame that names it.
#include "views/viewLayout.h"

#include <functional>

class QWidget;
class TStudyFrame;
struct TStudyFrameContext;

namespace holter {

using StudyFrameFactory = std::function<TStudyFrame*(QWidget* owner, const TStudyFrameContext& context)>;

// The factory of a view; empty while its frame kind is not built.
StudyFrameFactory studyFrameFactory(View view);
// The view's frame, or a placeholder for it, owned by `owner` and built
// with what the window hands it.
TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context);

} // namespace holter
