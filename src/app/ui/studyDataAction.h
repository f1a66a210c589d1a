#pragma once
// "Datos del estudio", made with the patient dialogs its buttons open for
// one showing: for a new study from the recording's proposal, or on an open
// study, whose data goes back into the study, which is then saved.
#include "model/studyData.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class THolterDatabase;
class THolterStudy;

namespace holter {

// What the dialog shows besides the study's own data.
struct StudyDataShown {
    // New-study mode starts empty; edit mode shows `studyData`.
    bool newStudy = true;
    StudyData studyData;
    // The recording start shown in new-study mode.
    QDateTime recordingStart;
    QString recordingSource;
    QString recordingLength;
    // Shown beside the length for an existing study; empty for none.
    QString analysedSpan;
    QString batteryLoad;
};

// The study's data as confirmed with Aceptar; nothing on Cancelar. `store`,
// when given, stores the confirmed data before the dialog closes: a refusal
// is shown and the dialog stays open with what was typed.
std::optional<StudyData> askStudyData(THolterDatabase& database, const StudyDataShown& shown, QWidget* parent,
                                      std::function<void(const StudyData&)> store = {});

// Nothing without a study. Returns whether the study was changed and saved;
// a save the disk refuses keeps the dialog open.
bool editStudyData(THolterDatabase& database, THolterStudy* study, QWidget* parent);

} // namespace holter
