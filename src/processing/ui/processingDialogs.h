#pragma once
// The pre-processing and processing dialogs behind the interface the
// workflows and the imports use, each made for its one showing.
#include "processing/processingDialogs.h"

class QWidget;

namespace holter {
class Settings;
}

class TProcessingDialogs : public IProcessingDialogs {
public:
    // `settings` keeps the pre-processing's noise filter choice (may be
    // null); `parent` hosts the dialogs. Neither is owned.
    TProcessingDialogs(holter::Settings* settings, QWidget* parent) : settings(settings), parent(parent) {}

    ModalResult preProcess(THolterStudy* study, TSignal* output) override;
    ModalResult process(THolterStudy* study) override;

private:
    holter::Settings* settings;
    QWidget* parent;
};
