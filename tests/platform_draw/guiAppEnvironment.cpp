// Text measuring and drawing need a QGuiApplication (offscreen platform);
// one is made before the first test and deleted after the last.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct GuiAppEnvironment : ::testing::Environment {
    QGuiApplication* app = nullptr;
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_platform_draw";
        static char* argv[] = {name, nullptr};
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const kGuiApp =
    ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);
} // namespace
