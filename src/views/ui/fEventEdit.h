#pragma once
// The event editor: one user event typed and checked, made by the ECG strip
// and the events view for each event they add or edit.
#include "platform/ui/holterDialog.h"

#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;
class THolterEvent;
class THolterEventList;
class THolterStudy;
enum class StudyEdit;

// One user event as the editor shows and answers it.
struct TEventEntry {
    double start = 0; // days since 1899-12-30
    int length = 0;   // s
    QString description;
    bool showInReport = false;
};

class TFormEventEditor : public THolterDialog {
    Q_OBJECT
public:
    // `event` is what the fields show first; its start must lie within the
    // recording (`recordingStart` in days since 1899-12-30, length in s).
    TFormEventEditor(QWidget* parent, double recordingStart, int recordingLength, const TEventEntry& event);

    // Shows the dialog modally: the event as typed after OK, none after Cancel.
    std::optional<TEventEntry> ask();

    QLineEdit* edDescription;
    QLineEdit* edStartTime;
    QLineEdit* edLength;
    QCheckBox* checkReport;

protected:
    void showEvent(QShowEvent* event) override;
    bool validate() override;

private:
    void refuse(QLineEdit* field, const QString& message);

    const double recordingStart;
    const int recordingLength;
    TEventEntry entry;
};

namespace holter {

// Writes the editor's answer into an event of a recording that starts at
// `recordingStart` (days since 1899-12-30), new or edited.
void storeEvent(THolterEvent& event, double recordingStart, const TEventEntry& entry);

// Adds the editor's answer as a new event, unless the list holds it already
// as an event whose save the disk refused: the user saving it again once
// room is freed gets it stored once.
void addEvent(THolterEventList& events, double recordingStart, const TEventEntry& entry);

// Saves the study's events after `edit`. A refusal of the disk raises
// StudyEditError, telling the user that the open study holds the change for
// its next save or its close. A study whose format is in doubt raises
// ModelError, its callers having asked (checkStorable) before the change.
void saveEvents(THolterStudy& study, StudyEdit edit);

} // namespace holter
