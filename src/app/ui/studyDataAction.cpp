#include "app/ui/studyDataAction.h"

#include "app/studyDataEdit.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "model/holterStudy.h"

namespace holter {

std::optional<StudyData> askStudyData(THolterDatabase& database, const StudyDataShown& shown, QWidget* parent,
                                      std::function<void(const StudyData&)> store)
{
    TFormPatientData patientData(parent);
    TFormPatientList patientList(&database, patientData, parent);
    TFormStudyData dialog(&database,
                          {[&patientList]() -> TFormPatientList& { return patientList; },
                           [&patientData]() -> TFormPatientData& { return patientData; }},
                          parent);
    dialog.newStudy = shown.newStudy;
    dialog.studyData = shown.studyData;
    dialog.recordingStart = shown.recordingStart;
    dialog.recordingSource = shown.recordingSource;
    dialog.recordingLength = shown.recordingLength;
    dialog.analysedSpan = shown.analysedSpan;
    dialog.batteryLoad = shown.batteryLoad;
    dialog.store = std::move(store);
    if (dialog.exec() != mrOk)
        return std::nullopt;
    return dialog.studyData;
}

bool editStudyData(THolterDatabase& database, THolterStudy* study, QWidget* parent)
{
    if (!study)
        return false;
    StudyDataShown shown;
    shown.newStudy = false;
    shown.studyData = studyRecordOf(*study);
    shown.recordingSource = recordingSourceText(study->deviceProperties["device_type"]);
    shown.recordingLength = QString::fromStdString(study->deviceProperties["recording_length"]);
    shown.analysedSpan = analysedSpanText(*study);
    shown.batteryLoad = QString::fromStdString(study->deviceProperties["battery_load"]);
    return askStudyData(database, shown, parent, [&database, study](const StudyData& record) {
               applyStudyRecord(database, *study, record);
           })
        .has_value();
}

} // namespace holter
