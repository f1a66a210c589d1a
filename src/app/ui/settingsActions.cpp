#include "app/ui/settingsActions.h"

#include "app/activeStudySettings.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "model/holterDatabase.h"
#include "platform/ui/userMessages.h"
#include "recorders/ui/fDumpRecorderEvents.h"

#include <QAction>
#include <QDialog>
#include <QUrl>

namespace holter {

void configECGGainExecute(THolterStudy* study)
{
    TFormGainConfig& dialog = *FormGainConfig;
    dialog.studyGain = study ? studyGain(*study) : 0.0;
    dialog.exec();
    if (study)
        applyStudyGain(*study, *HolterDatabase, dialog.studyGain);
}

void configECGLeadsExecute(THolterStudy* study)
{
    TFormLeadsConfig& dialog = *FormLeadsConfig;
    dialog.studyMode = study != nullptr;
    if (study) {
        dialog.studyChannels = studyLeadCount(*study);
        dialog.studyLeads = studyLeadNames(*study);
    }
    dialog.exec();
    if (study)
        applyStudyLeads(*study, *HolterDatabase, dialog.studyLeads);
}

void helpContentsExecute(const TMainForm& form)
{
    // An empty name when no help file was set, as the shell would get.
    const QString file = form.helpFile();
    userMessages().openUrl(file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file));
}

void bindSettingsActions(TMainForm& form, AppContext& app, StudyWindowAccess access)
{
    TActionList& actions = form.actionList();
    auto withStudy = [access](QAction* a) { a->setEnabled(access.activeStudy() != nullptr); };
    // An action that shows one of the start-up dialogs and ignores its answer.
    auto showing = [&](QAction* action, const char* global) {
        if (!app.dialog(global))
            return;
        actions.bind(action, [&app, global] {
            if (QDialog* dialog = app.dialog(global))
                dialog->exec();
        });
    };
    showing(form.FileOrganizer, "FormStudyOrganizer");
    showing(form.FileImport, "FormImport");
    showing(form.FileImportLegacy, "FormImportLegacy");
    showing(form.ConfigAnalysis, "FormAnalysisConfig");
    showing(form.ConfigInstitutionData, "FormInstitutionDataConfig");
    showing(form.ConfigRecordingSource, "FormSourceConfig");
    showing(form.ConfigFilter, "FormFilterConfig");
    showing(form.ConfigColorCode, "FormColorCodeConfig");
    showing(form.ConfigLanguage, "FormLanguageConfig");
    showing(form.UtilClearRecorder, "FormClearRecorder");
    showing(form.HelpAbout, "AboutBox");

    if (app.dialog("FormGainConfig"))
        actions.bind(form.ConfigECGGain, [access] { configECGGainExecute(access.activeStudy()); });
    if (app.dialog("FormLeadsConfig"))
        actions.bind(form.ConfigECGLeads, [access] { configECGLeadsExecute(access.activeStudy()); });
    if (app.dialog("FormDumpRecorderEvents"))
        actions.bind(
            form.UtilDumpRecorderEvents,
            [access, &app] {
                THolterStudy* study = access.activeStudy();
                auto* dialog = app.dialogAs<TFormDumpRecorderEvents>("FormDumpRecorderEvents");
                if (!study || !dialog)
                    return;
                dialog->setStudy(study);
                if (dialog->exec() == THolterDialog::mrYes) {
                    access.executeCommand("updateEvents");
                    access.showView("events");
                }
            },
            withStudy);
    actions.bind(form.HelpContents, [&form] { helpContentsExecute(form); });
}

} // namespace holter
