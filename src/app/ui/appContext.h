#pragma once
// What the running workstation is made of: its settings, the interface
// language, the study database and the main window, created once at
// start-up in that order and destroyed in the reverse order. The paths come
// in from outside, so tests use temporary folders.
#include "app/appPaths.h"

#include <QLocale>

#include <memory>
#include <string>

class TMainForm;
class TRawFileHolterDatabase;

namespace holter {

class Settings;
class TInterfaceLocale;

class AppContext {
public:
    struct Options {
        AppPaths paths;
        // The user's language, where the configuration names none.
        QLocale::Language systemLanguage = QLocale::English;
    };

    // Chooses the language and creates the database; an error there is
    // reported and the main window comes up without the database. Then the
    // main window; an error while it is built leaves nothing behind and
    // reaches the caller.
    explicit AppContext(Options options);
    // Closes the study windows, destroys the main window (which writes its
    // settings), the database and then the interface language.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const AppPaths& paths() const { return options.paths; }
    QLocale::Language systemLanguage() const { return options.systemLanguage; }
    Settings& settings() { return *settings_; }
    // The interface language chosen at start-up ("" when start-up failed
    // before choosing it).
    const std::string& interfaceLanguage() const { return language_; }
    // What set the language for the process; null when start-up failed first.
    const TInterfaceLocale* interfaceLocale() const { return locale_.get(); }
    // Null when the database could not be created.
    TRawFileHolterDatabase* database() const { return database_.get(); }
    TMainForm* mainForm() const { return mainForm_.get(); }

private:
    // The language, then the database: its refusal of a folder that another
    // program holds is the first thing the user may read.
    void openDatabase();
    void teardown() noexcept;

    Options options;
    std::unique_ptr<Settings> settings_;
    std::string language_;
    std::unique_ptr<TInterfaceLocale> locale_;
    std::unique_ptr<TRawFileHolterDatabase> database_;
    std::unique_ptr<TMainForm> mainForm_;
};

} // namespace holter
