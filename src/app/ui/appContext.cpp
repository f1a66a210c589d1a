#include "app/ui/appContext.h"

#include "app/ui/Main.h"
#include "app/ui/appDialogs.h"
#include "app/ui/settingsActions.h"
#include "app/ui/startupCheck.h"
#include "analysis/analysisRegistration.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/settings.h"
#include "platform/ui/handlerGuard.h"
#include "views/ui/ChildWin.h"

#include <QDialog>

namespace holter {

AppContext::AppContext(Options options_) : options(std::move(options_))
{
    settings_ = std::make_unique<Settings>(options.paths.settingsPath);
    try {
        // The main window comes first: it chooses the language every later
        // window is built in.
        mainForm_ = std::make_unique<TMainForm>(*this);
        MainForm = mainForm_.get();
        for (const DialogSlot& slot : dialogSlots()) {
            if (!slot.create)
                throw DialogError(std::string(slot.global) + " : no existe el diálogo");
            dialogs_.push_back({slot.global, slot.create(*this, mainForm_.get()), slot.publish});
            if (slot.publish)
                slot.publish(dialogs_.back().dialog.get());
        }
        bindSettingsActions(*mainForm_, *this);
        // Without a database the commands stay off on purpose.
        if (database_) {
            checkActionsBound(mainForm_->actionList());
            checkAnalysesRegistered(analysisNames(), TMDIChild::analysisNames());
        }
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
    HolterDatabase = nullptr;
    database_ = std::make_unique<TRawFileHolterDatabase>(options.paths.databaseFolder, options.paths.settingsPath);
    HolterDatabase = database_.get();
}

QDialog* AppContext::dialog(std::string_view global) const
{
    for (const Created& entry : dialogs_)
        if (entry.global == global)
            return entry.dialog.get();
    return nullptr;
}

std::vector<std::string_view> AppContext::createdDialogs() const
{
    std::vector<std::string_view> out;
    for (const Created& entry : dialogs_)
        out.push_back(entry.global);
    return out;
}

void AppContext::teardown() noexcept
{
    // The study windows close their studies while the database still exists.
    if (mainForm_)
        guarded(HandlerGuard::logging("closing the study windows"), [this] { mainForm_->closeStudyWindows(); });
    while (!dialogs_.empty()) {
        if (dialogs_.back().publish)
            dialogs_.back().publish(nullptr);
        dialogs_.pop_back();
    }
    mainForm_.reset();
    MainForm = nullptr;
    HolterDatabase = nullptr;
    database_.reset();
}

} // namespace holter
