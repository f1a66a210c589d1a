#pragma once
// How the new-study workflow and the imports reach the acquisition dialog:
// give it the study and the source, run it, read its result, then delete
// the source. Their tests script an acquisition through it.
#include "platform/modalResult.h"

class THolterStudy;
class TSource;

class IAcquireDialog {
public:
    virtual ~IAcquireDialog() = default;

    // Neither is owned; both must be set before run.
    virtual void setStudy(THolterStudy* study) = 0;
    virtual void setSource(TSource* source) = 0;
    // Runs the acquisition modally: mrOk when the source was drained to its
    // end, mrCancel in every other case (stopped, failed, aborted). The
    // source may be deleted once this has returned.
    virtual ModalResult run() = 0;
};

