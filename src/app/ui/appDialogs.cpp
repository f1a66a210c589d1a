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
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/acquireDialog.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fSourceConfig.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/fUserSTMeasure.h"
#include "views/ui/fEventEdit.h"

namespace holter {

namespace {

// The imports reach the processing dialogs when they run; the legacy import
// is created before them.
class LateProcessingDialogs : public IProcessingDialogs {
public:
    explicit LateProcessingDialogs(AppContext& app) : app(app) {}
    ModalResult preProcess(THolterStudy* study, TSignal* output) override
    {
        return dialogs().preProcess(study, output);
    }
    ModalResult process(THolterStudy* study) override { return dialogs().process(study); }

private:
    TProcessingDialogs dialogs() const
    {
        return TProcessingDialogs(*app.dialogAs<TFormPreProcess>("FormPreProcess"),
                                  *app.dialogAs<TFormProcess>("FormProcess"));
    }
    AppContext& app;
};

// A dialog that owns what it was handed for its life.
template <class Dialog>
std::unique_ptr<QDialog> importDialog(AppContext& app, QWidget* parent)
{
    auto processing = std::make_shared<LateProcessingDialogs>(app);
    auto dialog = std::make_unique<Dialog>(&app.settings(), &app.builtDialog<TFormAcquire>("FormAcquire"),
                                           processing.get(), parent);
    QObject::connect(dialog.get(), &QObject::destroyed, [processing] {});
    return dialog;
}

template <class Dialog>
DialogSlot::Factory plain()
{
    return [](AppContext&, QWidget* parent) { return std::make_unique<Dialog>(parent); };
}

template <class Dialog, Dialog** Global>
std::function<void(QDialog*)> global()
{
    return [](QDialog* d) { *Global = static_cast<Dialog*>(d); };
}

} // namespace

const std::vector<DialogSlot>& dialogSlots()
{
    static const std::vector<DialogSlot> table = {
        {"AboutBox", plain<TAboutBox>(), global<TAboutBox, &AboutBox>()},
        {"FormStudyData", plain<TFormStudyData>(), global<TFormStudyData, &FormStudyData>()},
        {"FormProcess", [](AppContext&, QWidget* parent) { return std::make_unique<TFormProcess>(parent); }},
        {"FormOpenStudy",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormOpenStudy>(app.database(), parent); }},
        {"FormPatientData", plain<TFormPatientData>(), global<TFormPatientData, &FormPatientData>()},
        {"FormPatientList", plain<TFormPatientList>(), global<TFormPatientList, &FormPatientList>()},
        {"FormEventEditor", [](AppContext&, QWidget* parent) { return std::make_unique<TFormEventEditor>(parent); },
         [](QDialog* d) { FormEventEditor = static_cast<TFormEventEditor*>(d); }},
        {"FormAcquire", [](AppContext&, QWidget* parent) { return std::make_unique<TFormAcquire>(parent); }},
        {"FormImportLegacy", importDialog<TFormImportLegacy>, global<TFormImportLegacy, &FormImportLegacy>()},
        {"FormInstitutionDataConfig", plain<TFormInstitutionDataConfig>(),
         global<TFormInstitutionDataConfig, &FormInstitutionDataConfig>()},
        {"FormGainConfig", plain<TFormGainConfig>(), global<TFormGainConfig, &FormGainConfig>()},
        {"FormSourceConfig", [](AppContext&, QWidget* parent) { return std::make_unique<TFormSourceConfig>(parent); }},
        {"FormClearRecorder", plain<TFormClearRecorder>(), global<TFormClearRecorder, &FormClearRecorder>()},
        {"FormColorCodeConfig", plain<TFormColorCodeConfig>(), global<TFormColorCodeConfig, &FormColorCodeConfig>()},
        {"FormConnectRecorder",
         [](AppContext&, QWidget* parent) { return std::make_unique<TFormConnectRecorder>(parent); }},
        {"FormPreProcess",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormPreProcess>(&app.settings(), parent); }},
        {"FormImport", importDialog<TFormImport>, global<TFormImport, &FormImport>()},
        {"FormAnalysisConfig", plain<TFormAnalysisConfig>(), global<TFormAnalysisConfig, &FormAnalysisConfig>()},
        {"FormReportDataEditor",
         [](AppContext&, QWidget* parent) { return std::make_unique<TFormReportDataEditor>(parent); },
         [](QDialog* d) { FormReportDataEditor = static_cast<TFormReportDataEditor*>(d); }},
        {"FormReportOptions",
         [](AppContext& app, QWidget* parent) {
             return std::make_unique<TFormReportOptions>(parent, app.database());
         },
         [](QDialog* d) { FormReportOptions = static_cast<TFormReportOptions*>(d); }},
        {"FormDumpRecorderEvents", plain<TFormDumpRecorderEvents>(),
         global<TFormDumpRecorderEvents, &FormDumpRecorderEvents>()},
        {"FormUserSTMeasure",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormUserSTMeasure>(&app.settings(), parent); }},
        {"FormLeadsConfig", plain<TFormLeadsConfig>(), global<TFormLeadsConfig, &FormLeadsConfig>()},
        {"FormStudyOrganizer",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormStudyOrganizer>(app.database(), parent); },
         global<TFormStudyOrganizer, &FormStudyOrganizer>()},
        {"FormCreateBeatSubclass", plain<TFormCreateBeatSubclass>(),
         global<TFormCreateBeatSubclass, &FormCreateBeatSubclass>()},
        {"FormFilterConfig", plain<TFormFilterConfig>(), global<TFormFilterConfig, &FormFilterConfig>()},
        {"FormLanguageConfig",
         [](AppContext& app, QWidget* parent) {
             return std::make_unique<TFormLanguageConfig>(app.paths().localeDir, parent);
         },
         global<TFormLanguageConfig, &FormLanguageConfig>()},
    };
    return table;
}

} // namespace holter
