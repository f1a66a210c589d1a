#include "app/ui/settingsActions.h"

#include "app/activeStudySettings.h"
#include "app/ui/Main.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "views/ui/ChildWin.h"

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
        window->updateEvents();
        window->showView(View::Events);
    }
}

} // namespace holter
