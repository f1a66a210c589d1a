// Creates the QApplication before any widget test runs and deletes it after.
#include "support/qtApp.h"

#include <gtest/gtest.h>

namespace {
struct QtAppEnvironment : ::testing::Environment {
    void SetUp() override { testApp(); }
    void TearDown() override
    {
        delete testAppSlot();
        testAppSlot() = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
} // namespace
