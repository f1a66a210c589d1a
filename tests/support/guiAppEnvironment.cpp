// Fonts and painting need a QGuiApplication for the whole run.
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {
struct GuiAppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }
    QGuiApplication* app = nullptr;
};
[[maybe_unused]] ::testing::Environment* const kGuiApp =
    ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);
} // namespace
