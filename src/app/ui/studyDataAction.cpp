#include "app/ui/studyDataAction.h"

#include "app/studyDataEdit.h"
#include "app/ui/fStudyData.h"
#include "model/holterStudy.h"

namespace holter {

bool editStudyData(THolterDatabase& database, THolterStudy* study, TFormStudyData& dialog)
{
    if (!study)
        return false;
    dialog.newStudy = false;
    dialog.studyData = studyRecordOf(*study);
    dialog.recordingSource = holter::recordingSourceText(study->deviceProperties["device_type"]);
    dialog.recordingLength = QString::fromStdString(study->deviceProperties["recording_length"]);
    dialog.analysedSpan = analysedSpanText(*study);
    dialog.batteryLoad = QString::fromStdString(study->deviceProperties["battery_load"]);
    if (dialog.exec() != mrOk)
        return false;
    applyStudyRecord(database, *study, dialog.studyData);
    return true;
}

} // namespace holter
