#include "app/ui/appContext.h"

#include "app/interfaceLanguage.h"
#include "app/ui/Main.h"
#include "app/ui/startupCheck.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errorText.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"

namespace holter {

AppContext::AppContext(Options options_) : options(std::move(options_))
{
    settings_ = std::make_unique<Settings>(options.paths.settingsPath);
    try {
        // Taken before the language is chosen, as the guard always was.
        const QString unknownError = QString::fromStdString(i18n::tr("Error no especificado"));
        // A failure is reported and the window comes up without the steps
        // after it.
        const bool started = guarded(
            HandlerGuard::showing(nullptr, unknownError),
            [this] {
                openDatabase();
                return true;
            },
            false);
        checkViewsComplete();
        mainForm_ = std::make_unique<TMainForm>(*this, started);
        mainForm_->bindCommands();
        // Without a database the commands stay off on purpose.
        if (database_)
            checkActionsBound(mainForm_->actionList());
    } catch (...) {
        teardown();
        throw;
    }
}

AppContext::~AppContext()
{
    teardown();
}

void AppContext::openDatabase()
{
    language_ = chooseInterfaceLanguage(settings_->value("DB/Config/language/application"), options.systemLanguage);
    locale_ = std::make_unique<TInterfaceLocale>(language_);
    // The database keeps its settings in the same file.
    database_ = std::make_unique<TRawFileHolterDatabase>(options.paths.databaseFolder, options.paths.settingsPath);
    if (!database_->movedAtStartUp().empty())
        userMessages().showWarning(nullptr, QString::fromStdString(movedUnindexedText(
                                                database_->getFolder() / TRawFileHolterDatabase::kUnindexedFolder,
                                                database_->movedAtStartUp())));
    if (const auto& patients = database_->damagedPatientTableAtStartUp())
        userMessages().showWarning(nullptr, QString::fromStdString(
                                                damagedPatientTableText(patients->copy, patients->recovered)));
    for (const TRawFileHolterDatabase::PartialRecording& r : database_->partialRecordingsAtStartUp()) {
        std::string study = std::to_string(r.studyId);
        if (!r.patientSurname.empty() || !r.patientName.empty())
            study += " (" + r.patientSurname + (r.patientSurname.empty() || r.patientName.empty() ? "" : ", ")
                     + r.patientName + ")";
        userMessages().showWarning(nullptr, QString::fromStdString(partialRecordingText(study, r.file)));
    }
}

void AppContext::teardown() noexcept
{
    // The study windows close their studies while the database still exists.
    if (mainForm_)
        guarded(HandlerGuard::logging("closing the study windows"), [this] { mainForm_->closeStudyWindows(); });
    mainForm_.reset();
    database_.reset();
    locale_.reset();
}

} // namespace holter
