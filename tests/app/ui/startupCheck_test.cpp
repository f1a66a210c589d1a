// The start-up refuses a command left without an effect and an analysis the
// study window reads that nobody registers, instead of leaving them off or
// empty.
#include "app/ui/startupCheck.h"

#include "analysis/analysisRegistration.h"
#include "app/ui/actionList.h"
#include "app/ui/shellFixture.h"
#include "platform/errors.h"
#include "views/ui/ChildWin.h"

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

TEST(StartupCheck, AnalysesTheWindowReadsAreThoseRegistered)
{
    struct Case {
        const char* name;
        std::vector<std::string> registered, read;
        const char* error;
    } cases[] = {
        {"the same, in another order", {"HRV", "QT"}, {"QT", "HRV"}, ""},
        {"read, never registered", {"HRV"}, {"HRV", "QT"}, "TMDIChild : análisis no registrados: QT"},
        {"registered, never read", {"HRV", "PR", "QT"}, {"HRV"},
         "TMDIChild : análisis que la ventana no conoce: PR, QT"},
        {"a misspelt name", {"HEART_RATE"}, {"HEARTRATE"}, "TMDIChild : análisis no registrados: HEARTRATE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { holter::checkAnalysesRegistered(c.registered, c.read); }), c.error) << c.name;
    // The workstation's own lists agree.
    EXPECT_EQ(failure([] { holter::checkAnalysesRegistered(analysisNames(), TMDIChild::analysisNames()); }), "");
}
