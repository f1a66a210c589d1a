#pragma once
// What the running workstation is made of: its settings, the study
// database, the main window, the about box and the dialogs, each created
// once at start-up in a fixed order and destroyed in the reverse order. The
// paths come in from outside, so tests use temporary folders.
#include "app/appPaths.h"

#include "platform/errors.h"

#include <QLocale>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QDialog;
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

    // A dialog by its global name ("AboutBox", "FormProcess", ...); null
    // while its kind is not built yet.
    QDialog* dialog(std::string_view global) const;
    template <class T>
    T* dialogAs(std::string_view global) const
    {
        return dynamic_cast<T*>(dialog(global));
    }
    // The same, for a dialog that must be there: a DialogError otherwise.
    template <class T>
    T& builtDialog(std::string_view global) const
    {
        T* d = dialogAs<T>(global);
        if (!d)
            throw DialogError(std::string(global) + " : no existe el diálogo");
        return *d;
    }
    // The global names of the dialogs created, in creation order.
    std::vector<std::string_view> createdDialogs() const;

    // The creation handler of the main window makes the database here.
    void createDatabase();

private:
    void teardown() noexcept;

    Options options;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TRawFileHolterDatabase> database_;
    std::unique_ptr<TMainForm> mainForm_;
    struct Created {
        std::string_view global;
        std::unique_ptr<QDialog> dialog;
        std::function<void(QDialog*)> publish;
    };
    std::vector<Created> dialogs_;
};

} // namespace holter
