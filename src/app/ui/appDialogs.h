#pragma once
// The about box and the dialogs of the workstation, one typed member each,
// named as the program has always called them, declared in the order they
// are created at start-up: the members are destroyed in the reverse order.
#include <memory>
#include <string_view>
#include <vector>

class QWidget;
class TAboutBox;
class TFormStudyData;
class TFormOpenStudy;
class TFormPatientData;
class TFormPatientList;
class TFormAcquire;
class TFormImportLegacy;
class TFormInstitutionDataConfig;
class TFormGainConfig;
class TFormSourceConfig;
class TFormClearRecorder;
class TFormColorCodeConfig;
class TFormConnectRecorder;
class TFormImport;
class TFormAnalysisConfig;
class TFormDumpRecorderEvents;
class TFormLeadsConfig;
class TFormStudyOrganizer;
class TFormFilterConfig;
class TFormLanguageConfig;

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

    // The names of the dialogs built, in the order of creation.
    std::vector<std::string_view> created;

    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<TFormStudyData> FormStudyData;
    std::unique_ptr<TFormOpenStudy> FormOpenStudy;
    std::unique_ptr<TFormPatientData> FormPatientData;
    std::unique_ptr<TFormPatientList> FormPatientList;
    std::unique_ptr<TFormAcquire> FormAcquire;
    std::unique_ptr<TFormImportLegacy> FormImportLegacy;
    std::unique_ptr<TFormInstitutionDataConfig> FormInstitutionDataConfig;
    std::unique_ptr<TFormGainConfig> FormGainConfig;
    std::unique_ptr<TFormSourceConfig> FormSourceConfig;
    std::unique_ptr<TFormClearRecorder> FormClearRecorder;
    std::unique_ptr<TFormColorCodeConfig> FormColorCodeConfig;
    std::unique_ptr<TFormConnectRecorder> FormConnectRecorder;
    std::unique_ptr<TFormImport> FormImport;
    std::unique_ptr<TFormAnalysisConfig> FormAnalysisConfig;
    std::unique_ptr<TFormDumpRecorderEvents> FormDumpRecorderEvents;
    std::unique_ptr<TFormLeadsConfig> FormLeadsConfig;
    std::unique_ptr<TFormStudyOrganizer> FormStudyOrganizer;
    std::unique_ptr<TFormFilterConfig> FormFilterConfig;
    std::unique_ptr<TFormLanguageConfig> FormLanguageConfig;
};

} // namespace holter
