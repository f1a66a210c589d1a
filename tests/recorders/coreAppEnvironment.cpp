// The worker reports through the event loop of the thread that owns it: one
// QCoreApplication for the whole binary.
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
struct CoreAppEnvironment : ::testing::Environment {
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_recorders";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    QCoreApplication* app = nullptr;
};
[[maybe_unused]] ::testing::Environment* const kCoreApp =
    ::testing::AddGlobalTestEnvironment(new CoreAppEnvironment);
} // namespace
