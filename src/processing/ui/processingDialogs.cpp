#include "processing/ui/processingDialogs.h"

#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"

ModalResult TProcessingDialogs::preProcess(THolterStudy* study, TSignal* output)
{
    TFormPreProcess dialog(settings, parent);
    dialog.setStudy(study);
    dialog.setOutputSignal(output);
    return dialog.showModal();
}

ModalResult TProcessingDialogs::process(THolterStudy* study)
{
    TFormProcess dialog(parent);
    dialog.setStudy(study);
    return dialog.showModal();
}
