#include "app/ui/settingsActions.h"

#include "app/activeStudySettings.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "app/ui/fAbout.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/fStudyOrganizer.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"
#include "recorders/ui/fSourceConfig.h"
#include "views/ui/ChildWin.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace holter {

void configECGGainExecute(TFormGainConfig& dialog, THolterDatabase* database, THolterStudy* study)
{
    dialog.studyGain = study ? studyGain(*study) : 0.0;
    dialog.exec();
    if (study)
        applyStudyGain(*study, *database, dialog.studyGain);
}

void configECGLeadsExecute(TFormLeadsConfig& dialog, THolterDatabase* database, THolterStudy* study)
{
    dialog.studyMode = study != nullptr;
    if (study) {
        dialog.studyChannels = studyLeadCount(*study);
        dialog.studyLeads = studyLeadNames(*study);
    }
    dialog.exec();
    if (study)
        applyStudyLeads(*study, *database, dialog.studyLeads);
}

void helpContentsExecute(const TMainForm& form)
{
    // The user learns where the manual was looked for rather than seeing
    // nothing happen.
    const QString file = form.helpFile();
    const char* problem = nullptr;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        problem = i18n::textId("No se encuentra el manual del usuario:\n%s");
    else if (!userMessages().openUrl(QUrl::fromLocalFile(file)))
        problem = i18n::textId("Ningún programa pudo abrir el manual del usuario:\n%s");
    if (problem)
        userMessages().showError(
            nullptr, QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, problem))
                         .replace(QStringLiteral("%s"), QDir::toNativeSeparators(file)));
}

void utilDumpRecorderEventsExecute(TFormDumpRecorderEvents& dialog, TMDIChild* window)
{
    if (!window || !window->study)
        return;
    dialog.setStudy(window->study);
    if (dialog.exec() == mrYes) {
        window->executeCommand("updateEvents");
        window->showView("events");
    }
}

void bindSettingsActions(TMainForm& form, AppContext& app)
{
    TActionList& actions = form.actionList();
    auto activeWindow = [&form] { return TStudyWorkflow::studyWindowOf(form.activeStudyWindow()); };
    auto activeStudy = [activeWindow]() -> THolterStudy* {
        TMDIChild* window = activeWindow();
        return window ? window->study : nullptr;
    };
    WorkstationDialogs& d = app.dialogs();
    // An action that shows one of the start-up dialogs and ignores its answer.
    auto showing = [&](QAction* action, QDialog& dialog) { actions.bind(action, [&dialog] { dialog.exec(); }); };
    showing(form.FileOrganizer, *d.FormStudyOrganizer);
    showing(form.FileImport, *d.FormImport);
    showing(form.FileImportLegacy, *d.FormImportLegacy);
    showing(form.ConfigAnalysis, *d.FormAnalysisConfig);
    showing(form.ConfigInstitutionData, *d.FormInstitutionDataConfig);
    showing(form.ConfigRecordingSource, *d.FormSourceConfig);
    showing(form.ConfigFilter, *d.FormFilterConfig);
    showing(form.ConfigColorCode, *d.FormColorCodeConfig);
    showing(form.ConfigLanguage, *d.FormLanguageConfig);
    showing(form.UtilClearRecorder, *d.FormClearRecorder);
    showing(form.HelpAbout, *d.AboutBox);

    actions.bind(form.ConfigECGGain,
                 [&d, &app, activeStudy] { configECGGainExecute(*d.FormGainConfig, app.database(), activeStudy()); });
    actions.bind(form.ConfigECGLeads,
                 [&d, &app, activeStudy] { configECGLeadsExecute(*d.FormLeadsConfig, app.database(), activeStudy()); });
    actions.bind(form.UtilDumpRecorderEvents,
                 [activeWindow, &dump = *d.FormDumpRecorderEvents] {
                     utilDumpRecorderEventsExecute(dump, activeWindow());
                 },
                 [activeWindow](QAction* a) { a->setEnabled(activeWindow() != nullptr); });
    actions.bind(form.HelpContents, [&form] { helpContentsExecute(form); });

    // The open-study dialog's own button shows the organizer too.
    d.FormOpenStudy->showOrganizer = [&organizer = *d.FormStudyOrganizer] { organizer.exec(); };
}

} // namespace holter
