#pragma once
// What the running workstation is made of: its settings, the study
// database, the main window, the about box and the dialogs, each created
// once at start-up in a fixed order and destroyed in the reverse order. The
// paths come in from outside, so tests use temporary folders.
#include "app/appPaths.h"
#include "app/ui/appDialogs.h"

#include <QLocale>

#include <memory>
#include <string_view>
#include <vector>

class TMainForm;
class TRawFileHolterDatabase;

namespace holter {

class Settings;

class AppContext {
public:
    struct Options {
        AppPaths paths;
        // The user's language, where the configuration names none.
        QLocale::Language systemLanguage = QLocale::English;
    };

    // Creates the main window (which creates the database and chooses the
    // language), then the about box and the dialogs. An error while a
    // dialog is built leaves nothing behind and reaches the caller.
    explicit AppContext(Options options);
    // Closes the study windows, destroys the dialogs, the main window (which
    // writes its settings) and then the database.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const AppPaths& paths() const { return options.paths; }
    QLocale::Language systemLanguage() const { return options.systemLanguage; }
    Settings& settings() { return *settings_; }
    // Null when the database could not be created.
    TRawFileHolterDatabase* database() const { return database_.get(); }
    TMainForm* mainForm() const { return mainForm_.get(); }

    // The about box and the dialogs, each under its own name and type; all
    // of them exist once the constructor has returned.
    WorkstationDialogs& dialogs() const { return *dialogs_; }
    // The names of the dialogs created, in creation order.
    const std::vector<std::string_view>& createdDialogs() const { return dialogs_->created; }

    // The creation handler of the main window makes the database here.
    void createDatabase();

private:
    void teardown() noexcept;

    Options options;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TRawFileHolterDatabase> database_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<WorkstationDialogs> dialogs_;
};

} // namespace holter
