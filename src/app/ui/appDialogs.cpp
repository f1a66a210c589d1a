#include "app/ui/appDialogs.h"

#include "app/ui/appContext.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"

namespace holter {

const std::vector<DialogSlot>& dialogSlots()
{
    static const std::vector<DialogSlot> table = {
        {"AboutBox", {}},
        {"FormStudyData", {}},
        {"FormProcess", [](AppContext&, QWidget* parent) { return std::make_unique<TFormProcess>(parent); }},
        {"FormOpenStudy", {}},
        {"FormPatientData", {}},
        {"FormPatientList", {}},
        {"FormEventEditor", {}},
        {"FormAcquire", {}},
        {"FormImportLegacy", {}},
        {"FormInstitutionDataConfig", {}},
        {"FormGainConfig", {}},
        {"FormSourceConfig", {}},
        {"FormClearRecorder", {}},
        {"FormColorCodeConfig", {}},
        {"FormConnectRecorder", {}},
        {"FormPreProcess",
         [](AppContext& app, QWidget* parent) { return std::make_unique<TFormPreProcess>(&app.settings(), parent); }},
        {"FormImport", {}},
        {"FormAnalysisConfig", {}},
        {"FormReportDataEditor", {}},
        {"FormReportOptions", {}},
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
