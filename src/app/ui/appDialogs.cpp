#include "app/ui/appDialogs.h"

#include "app/ui/appContext.h"
#include "app/ui/fOpenStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/acquireDialog.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fSourceConfig.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"

namespace holter {

const std::vector<DialogSlot>& dialogSlots()
{
    static const std::vector<DialogSlot> table = {
        {"AboutBox", {}},
        {"FormStudyData", {}},
        {"FormProcess", [](AppContext&, QWidget* parent) { return std::make_unique<TFormProcess>(parent); }},
        {"FormOpenStudy",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormOpenStudy>(app.database(), parent); }},
        {"FormPatientData", {}},
        {"FormPatientList", {}},
        {"FormEventEditor", {}},
        {"FormAcquire", [](AppContext&, QWidget* parent) { return std::make_unique<TFormAcquire>(parent); },
         [](QDialog* d) { FormAcquire = static_cast<TFormAcquire*>(d); }},
        {"FormImportLegacy", {}},
        {"FormInstitutionDataConfig", {}},
        {"FormGainConfig", {}},
        {"FormSourceConfig", [](AppContext&, QWidget* parent) { return std::make_unique<TFormSourceConfig>(parent); }},
        {"FormClearRecorder", {}},
        {"FormColorCodeConfig", {}},
        {"FormConnectRecorder",
         [](AppContext&, QWidget* parent) { return std::make_unique<TFormConnectRecorder>(parent); }},
        {"FormPreProcess",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormPreProcess>(&app.settings(), parent); }},
        {"FormImport", {}},
        {"FormAnalysisConfig", {}},
        {"FormReportDataEditor",
         [](AppContext&, QWidget* parent) { return std::make_unique<TFormReportDataEditor>(parent); },
         [](QDialog* d) { FormReportDataEditor = static_cast<TFormReportDataEditor*>(d); }},
        {"FormReportOptions",
         [](AppContext& app, QWidget* parent) {
             return std::make_unique<TFormReportOptions>(parent, app.database());
         },
         [](QDialog* d) { FormReportOptions = static_cast<TFormReportOptions*>(d); }},
        {"FormDumpRecorderEvents", {}},
        {"FormUserSTMeasure", {}},
        {"FormLeadsConfig", {}},
        {"FormStudyOrganizer", {}},
        {"FormCreateBeatSubclass", {}},
        {"FormFilterConfig", {}},
        {"FormLanguageConfig", {}},
    };
    return table;
}

} // namespace holter
