#pragma once
// How the imports reach the pre-processing and processing dialogs: the study
// in, the modal result out. The main window hands over its two dialogs
// through this; the imports' tests script the results.
class THolterStudy;
class TSignal;

class IProcessingDialogs {
public:
    virtual ~IProcessingDialogs() = default;

    // Pre-processes the study's signal into `output` (a scratch ECG file the
    // caller opened): 1 written and go on with it, 5 go on without it,
    // 2 cancelled.
    virtual int preProcess(THolterStudy* study, TSignal* output) = 0;
    // Processes the study: 1 when the run reached its end, 2 when it was
    // stopped, 3 when an error ended it (the dialog has shown the error).
    virtual int process(THolterStudy* study) = 0;

    static constexpr int kProcessFailed = 3;
};
