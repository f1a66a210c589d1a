#pragma once
// What a modal dialog answers. The dialogs end with these codes, and the
// interfaces through which the layers below the dialogs run them (the
// acquisition, the processing, the study workflows) return them, so a
// caller never compares with a bare number.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    // The processing dialog: an error ended the run (it has shown the error).
    mrAbort = 3,
    // The pre-processing dialog: go on without saving.
    mrContinue = 5,
    mrYes = 6,
    mrNo = 7,
};
