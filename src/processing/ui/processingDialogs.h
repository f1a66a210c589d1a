#pragma once
// The two processing dialogs behind the interface the imports use.
#include "processing/processingDialogs.h"

class TFormPreProcess;
class TFormProcess;

class TProcessingDialogs : public IProcessingDialogs {
public:
    // Neither dialog is owned.
    TProcessingDialogs(TFormPreProcess& preProcess, TFormProcess& process)
        : preProcessDialog(preProcess), processDialog(process)
    {
    }

    ModalResult preProcess(THolterStudy* study, TSignal* output) override;
    ModalResult process(THolterStudy* study) override;

private:
    TFormPreProcess& preProcessDialog;
    TFormProcess& processDialog;
};
