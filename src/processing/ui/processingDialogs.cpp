#include "processing/ui/processingDialogs.h"

#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"

namespace {

// The dialogs keep no pointer to a study or a scratch signal once they have
// answered: the caller closes both right after, and may throw on the way.
template <class Reset>
struct OnExit {
    Reset reset;
    ~OnExit() { reset(); }
};
template <class Reset>
OnExit(Reset) -> OnExit<Reset>;

} // namespace

ModalResult TProcessingDialogs::preProcess(THolterStudy* study, TSignal* output)
{
    OnExit release{[this] {
        preProcessDialog.setOutputSignal(nullptr);
        preProcessDialog.setStudy(nullptr);
    }};
    preProcessDialog.setStudy(study);
    preProcessDialog.setOutputSignal(output);
    return preProcessDialog.showModal();
}

ModalResult TProcessingDialogs::process(THolterStudy* study)
{
    OnExit release{[this] { processDialog.setStudy(nullptr); }};
    processDialog.setStudy(study);
    return processDialog.showModal();
}
