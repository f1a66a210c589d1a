// The start-up refuses a command left without an effect instead of leaving
// it off.
#include "app/ui/startupCheck.h"

#include "app/ui/actionList.h"
#include "app/ui/shellFixture.h"
#include "platform/errors.h"

#include <QAction>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

std::string failure(const std::function<void()>& check)
{
    try {
        check();
    } catch (const holter::DialogError& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(StartupCheck, AnActionNeitherBoundNorDisabledIsNamed)
{
    testApp();
    QMainWindow window;
    TActionList list(&window, QStringLiteral("Error no especificado"));
    auto* bound = new QAction(&window);
    auto* off = new QAction(&window);
    auto* forgotten = new QAction(&window);
    forgotten->setObjectName(QStringLiteral("FileForgotten"));
    list.bind(bound, [] {});
    list.disable(off);
    EXPECT_EQ(failure([&] { holter::checkActionsBound(list); }), "");
    list.add(forgotten);
    EXPECT_EQ(failure([&] { holter::checkActionsBound(list); }), "TMainForm : acciones sin efecto: FileForgotten");
    list.bind(forgotten, [] {});
    EXPECT_EQ(failure([&] { holter::checkActionsBound(list); }), "");
}

TEST(StartupCheck, EveryViewOfTheBuildHasItsFrameAndIcon)
{
    testApp();
    EXPECT_EQ(failure([] { holter::checkViewsComplete(); }), "");
}
