#pragma once
// The lead names of new studies and the channel names of the active study,
// handed in when the dialog is made and read back from `studyLeads`. OK checks every
// name before it writes anything.
#include "platform/ui/holterDialog.h"

#include <array>
#include <optional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class THolterDatabase;

class TFormLeadsConfig : public THolterDialog {
    Q_OBJECT
public:
    // The active study's channels.
    struct StudyLeads {
        int channels = 3;
        std::array<std::string, 3> names;
    };

    // Reads and stores its settings in the database, which is not owned.
    // Without a study only the names of new studies are edited.
    TFormLeadsConfig(THolterDatabase* database, const std::optional<StudyLeads>& study,
                     QWidget* parent = nullptr);

    int exec() override;

    // A study is active and its names are edited.
    bool studyMode = false;
    // How many of the three channels the active study's signal has; the
    // inputs of the others stay disabled and are not checked.
    int studyChannels = 3;
    // Names of channels 1 to 3 of the active study; replaced on OK.
    std::array<std::string, 3> studyLeads;

    std::array<QComboBox*, 3> edDefaultLead;
    std::array<QComboBox*, 3> edCurrLead;
    QGroupBox* lbCurrLeads;
    QLabel* lbCurrLeadHint;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void enableCurrentLeads(bool enable);
    void btOKClick();
    void btCancelClick();
    THolterDatabase* database;
};
