#pragma once
// How the imports reach the pre-processing and processing dialogs: the study
// in, the modal result out. The main window hands over its two dialogs
// through this; the imports' tests script the results.
#include "platform/modalResult.h"

class THolterStudy;
class TSignal;

class IProcessingDialogs {
public:
    virtual ~IProcessingDialogs() = default;

    // Pre-processes the study's signal into `output` (a scratch ECG file the
    // caller opened): mrOk written and go on with it, mrContinue go on
    // without it, mrCancel cancelled.
    virtual ModalResult preProcess(THolterStudy* study, TSignal* output) = 0;
    // Processes the study: mrOk when the run reached its end, mrCancel when
    // it was stopped, kProcessFailed when an error ended it (the dialog has
    // shown the error).
    virtual ModalResult process(THolterStudy* study) = 0;

    static constexpr ModalResult kProcessFailed = mrAbort;
};
