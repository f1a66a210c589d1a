// One QApplication for the preview and printing tests.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct WidgetAppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_platform_report_ui";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { delete app; }
    QApplication* app = nullptr;
};
[[maybe_unused]] ::testing::Environment* const kWidgetApp = ::testing::AddGlobalTestEnvironment(new WidgetAppEnvironment);
} // namespace
