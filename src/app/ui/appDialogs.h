#pragma once
// The dialogs of the study window and of the processing that are still
// built once at start-up, one typed member each, named as the program has
// always called them; the main window's own dialogs are made where they are
// used. Destroyed in the reverse order of the declarations.
#include <memory>

class QWidget;
class TFormProcess;
class TFormEventEditor;
class TFormPreProcess;
class TFormReportDataEditor;
class TFormReportOptions;
class TFormUserSTMeasure;
class TFormCreateBeatSubclass;

namespace holter {

class AppContext;

struct WorkstationDialogs {
    // Builds every dialog with what it needs from the context, parented to
    // the main window. An error while one is built reaches the caller; the
    // ones built so far are destroyed with this object.
    WorkstationDialogs(AppContext& app, QWidget* parent);
    ~WorkstationDialogs();
    WorkstationDialogs(const WorkstationDialogs&) = delete;
    WorkstationDialogs& operator=(const WorkstationDialogs&) = delete;

    std::unique_ptr<TFormProcess> FormProcess;
    std::unique_ptr<TFormEventEditor> FormEventEditor;
    std::unique_ptr<TFormPreProcess> FormPreProcess;
    std::unique_ptr<TFormReportDataEditor> FormReportDataEditor;
    std::unique_ptr<TFormReportOptions> FormReportOptions;
    std::unique_ptr<TFormUserSTMeasure> FormUserSTMeasure;
    std::unique_ptr<TFormCreateBeatSubclass> FormCreateBeatSubclass;
};

} // namespace holter
