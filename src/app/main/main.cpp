// The workstation's entry point. No command-line arguments are read.
#include "app/appPaths.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "app/ui/fSplash.h"
#include "platform/errorText.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirovanta Holter 3"));
    QApplication::setOrganizationName(QStringLiteral("Dalmor"));
    // QApplication has set the process locale from the environment; this
    // puts numbers back to "C" and binds the catalogs.
    const holter::AppPaths paths = holter::AppPaths::defaults();
    holter::i18n::initialize(paths.localeDir);

    TSplashScreen splash(2500);
    try {
        holter::AppContext app({paths, QLocale::system().language()});
        app.mainForm()->showMaximized();
        // Stays on top also where no window manager keeps it there.
        if (TFormSplash* window = splash.window())
            window->raise();
        application.exec();
    } catch (const std::exception& e) {
        // A window that cannot be built ends the program.
        splash.close();
        holter::userMessages().showError(nullptr, QString::fromStdString(holter::errorText(e)));
        return 1;
    }
    splash.close();
    return 0;
}
