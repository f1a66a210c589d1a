#include "app/ui/appContext.h"

#include "app/ui/Main.h"
#include "app/ui/appDialogs.h"
#include "app/ui/startupCheck.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/settings.h"
#include "platform/ui/handlerGuard.h"

namespace holter {

AppContext::AppContext(Options options_) : options(std::move(options_))
{
    settings_ = std::make_unique<Settings>(options.paths.settingsPath);
    try {
        // The main window comes first: it chooses the language every later
        // window is built in.
        mainForm_ = std::make_unique<TMainForm>(*this);
        dialogs_ = std::make_unique<WorkstationDialogs>(*this, mainForm_.get());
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

void AppContext::createDatabase()
{
    database_ = std::make_unique<TRawFileHolterDatabase>(options.paths.databaseFolder, options.paths.settingsPath);
}

void AppContext::teardown() noexcept
{
    // The study windows close their studies while the database still exists.
    if (mainForm_)
        guarded(HandlerGuard::logging("closing the study windows"), [this] { mainForm_->closeStudyWindows(); });
    dialogs_.reset();
    mainForm_.reset();
    database_.reset();
}

} // namespace holter
