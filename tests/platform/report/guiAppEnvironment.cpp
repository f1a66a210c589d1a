// Fonts and images need a QGuiApplication; one for the whole test binary.
#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct GuiAppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        // Runs without a display unless the caller already chose a platform.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static, because QGuiApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_platform_report";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { delete app; }
    QGuiApplication* app = nullptr;
};
// Registering during static initialisation sets the application up before the first test runs.
[[maybe_unused]] ::testing::Environment* const kGuiApp = ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);
} // namespace
