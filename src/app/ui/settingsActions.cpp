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

void configECGGainExecute(THolterDatabase* database, THolterStudy* study, QWidget* parent)
{
    TFormGainConfig dialog(database, study ? studyGain(*study) : 0.0, parent);
    dialog.exec();
    if (study)
        applyStudyGain(*study, *database, dialog.studyGain);
}

void configECGLeadsExecute(THolterDatabase* database, THolterStudy* study, QWidget* parent)
{
    std::optional<TFormLeadsConfig::StudyLeads> leads;
    if (study)
        leads = TFormLeadsConfig::StudyLeads{studyLeadCount(*study), studyLeadNames(*study)};
    TFormLeadsConfig dialog(database, leads, parent);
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

void utilDumpRecorderEventsExecute(THolterDatabase* database, TMDIChild* window, QWidget* parent)
{
    if (!window || !window->study)
        return;
    TFormDumpRecorderEvents dialog(database, window->study, parent);
    if (dialog.exec() == mrYes) {
        window->updateEvents();
        window->showView(View::Events);
    }
}

} // namespace holter
