#include "app/ui/appDialogs.h"

#include "app/ui/appContext.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "recorders/ui/fClearRecorder.h"
#include "model/rawFileHolterDatabase.h"
#include "app/ui/fAbout.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fStudyOrganizer.h"
#include "processing/ui/processingDialogs.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"
#include "recorders/acquireDialog.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fSourceConfig.h"

namespace holter {

namespace {

// An import dialog owns what it was handed for its life.
template <class Dialog>
std::unique_ptr<Dialog> importDialog(AppContext& app, const WorkstationDialogs& dialogs, QWidget* parent)
{
    auto processing = std::make_shared<TProcessingDialogs>(&app.settings(), parent);
    auto dialog = std::make_unique<Dialog>(app.database(), &app.settings(), dialogs.FormAcquire.get(),
                                           processing.get(), parent);
    QObject::connect(dialog.get(), &QObject::destroyed, [processing] {});
    return dialog;
}

// Builds one dialog into its member and records its name.
template <class Dialog, class Make>
void build(WorkstationDialogs& dialogs, std::unique_ptr<Dialog>& member, std::string_view name, Make make)
{
    member = make();
    dialogs.created.push_back(name);
}

} // namespace

WorkstationDialogs::WorkstationDialogs(AppContext& app, QWidget* parent)
{
    build(*this, AboutBox, "AboutBox", [&] { return std::make_unique<TAboutBox>(parent); });
    build(*this, FormStudyData, "FormStudyData", [&] {
        TFormStudyData::PatientDialogs patients{[this]() -> TFormPatientList& { return *FormPatientList; },
                                                [this]() -> TFormPatientData& { return *FormPatientData; }};
        return std::make_unique<TFormStudyData>(app.database(), std::move(patients), parent);
    });
    build(*this, FormOpenStudy, "FormOpenStudy",
          [&] { return std::make_unique<TFormOpenStudy>(app.database(), parent); });
    build(*this, FormPatientData, "FormPatientData", [&] { return std::make_unique<TFormPatientData>(parent); });
    build(*this, FormPatientList, "FormPatientList",
          [&] { return std::make_unique<TFormPatientList>(app.database(), *FormPatientData, parent); });
    build(*this, FormAcquire, "FormAcquire", [&] { return std::make_unique<TFormAcquire>(parent); });
    build(*this, FormImportLegacy, "FormImportLegacy",
          [&] { return importDialog<TFormImportLegacy>(app, *this, parent); });
    build(*this, FormInstitutionDataConfig, "FormInstitutionDataConfig",
          [&] { return std::make_unique<TFormInstitutionDataConfig>(app.database(), parent); });
    build(*this, FormGainConfig, "FormGainConfig",
          [&] { return std::make_unique<TFormGainConfig>(app.database(), parent); });
    build(*this, FormSourceConfig, "FormSourceConfig",
          [&] { return std::make_unique<TFormSourceConfig>(app.database(), parent); });
    build(*this, FormClearRecorder, "FormClearRecorder",
          [&] { return std::make_unique<TFormClearRecorder>(app.database(), parent); });
    build(*this, FormColorCodeConfig, "FormColorCodeConfig",
          [&] { return std::make_unique<TFormColorCodeConfig>(app.database(), parent); });
    build(*this, FormConnectRecorder, "FormConnectRecorder",
          [&] { return std::make_unique<TFormConnectRecorder>(app.database(), parent); });
    build(*this, FormImport, "FormImport", [&] { return importDialog<TFormImport>(app, *this, parent); });
    build(*this, FormAnalysisConfig, "FormAnalysisConfig",
          [&] { return std::make_unique<TFormAnalysisConfig>(app.database(), parent); });
    build(*this, FormDumpRecorderEvents, "FormDumpRecorderEvents",
          [&] { return std::make_unique<TFormDumpRecorderEvents>(app.database(), parent); });
    build(*this, FormLeadsConfig, "FormLeadsConfig",
          [&] { return std::make_unique<TFormLeadsConfig>(app.database(), parent); });
    build(*this, FormStudyOrganizer, "FormStudyOrganizer",
          [&] { return std::make_unique<TFormStudyOrganizer>(app.database(), parent); });
    build(*this, FormFilterConfig, "FormFilterConfig",
          [&] { return std::make_unique<TFormFilterConfig>(app.database(), parent); });
    build(*this, FormLanguageConfig, "FormLanguageConfig",
          [&] { return std::make_unique<TFormLanguageConfig>(app.database(), app.paths().localeDir, parent); });
}

WorkstationDialogs::~WorkstationDialogs() = default;

} // namespace holter
