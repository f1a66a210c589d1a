// The action mechanism: rules before every run, at idle and when a menu
// opens; errors of rules and effects reach the user, never the event loop.
#include "app/ui/actionList.h"
#include "app/ui/shellFixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

struct ActionListTest : ::testing::Test {
    void SetUp() override { testApp(); }

    ScriptedMessages prompts;
    QMainWindow window;
    TActionList list{&window, QStringLiteral("Error no especificado")};
    QAction* action = new QAction(QStringLiteral("Acción"), &window);
    bool allowed = true;
    bool checked = false;
    int rulesRun = 0;
    int runs = 0;

    void bindCounting()
    {
        list.bind(action, [this] { ++runs; }, [this](QAction* a) {
            ++rulesRun;
            a->setEnabled(allowed);
            a->setChecked(checked);
        });
    }
};

} // namespace

TEST_F(ActionListTest, ARuleThatDisablesStopsTheActionEvenFromItsShortcut)
{
    action->setShortcut(QKeySequence(Qt::Key_F12));
    window.addAction(action);
    bindCounting();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::qWait(20);
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(runs, 1);

    // The state is stale: the action still looks enabled, but its rule runs
    // first and stops it.
    allowed = false;
    EXPECT_TRUE(action->isEnabled());
    QTest::keyClick(&window, Qt::Key_F12);
    action->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action->isEnabled());

    allowed = true;
    list.updateAll();
    action->trigger();
    EXPECT_EQ(runs, 2);
}

TEST_F(ActionListTest, RulesRunAtIdleAndWhenAMenuOpens)
{
    action->setCheckable(true);
    bindCounting();
    QMenu menu;
    menu.addAction(action);
    list.watch(&menu);

    allowed = false;
    checked = true;
    emit menu.aboutToShow();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());

    list.updateWhenIdle();
    allowed = true;
    checked = false;
    const int before = rulesRun;
    // A loop that waits, as the program's does between user inputs.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(rulesRun, before);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_FALSE(action->isChecked());
}

TEST_F(ActionListTest, TheEffectDecidesTheCheckedStateNotTheClick)
{
    action->setCheckable(true);
    bool seen = true;
    list.bind(action, [&] { seen = action->isChecked(); });
    action->trigger();
    EXPECT_FALSE(seen);
    EXPECT_FALSE(action->isChecked());
}

TEST_F(ActionListTest, UnboundAndNeverEnabledActionsStayDisabled)
{
    QAction* unbound = new QAction(&window);
    QAction* never = new QAction(&window);
    list.add(unbound);
    list.disable(never);
    unbound->setEnabled(true);
    never->setEnabled(true);
    list.updateAll();
    EXPECT_FALSE(unbound->isEnabled());
    EXPECT_FALSE(never->isEnabled());
}

TEST_F(ActionListTest, ErrorsAreShownAndTheLoopGoesOn)
{
    int throws = 0;
    list.bind(action, [&] {
        ++throws;
        if (throws == 1)
            throw std::runtime_error("error writing file");
        throw 42;
    });
    action->trigger();
    action->trigger();
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"error writing file", "Error no especificado"}));

    // A failing rule disables its action and is shown once, not at every
    // idle pass.
    QAction* broken = new QAction(&window);
    list.bind(broken, [] {}, [](QAction*) { throw std::runtime_error("regla rota"); });
    list.updateAll();
    list.updateAll();
    EXPECT_FALSE(broken->isEnabled());
    EXPECT_EQ(prompts.texts.size(), 3u);
    EXPECT_EQ(prompts.texts.back(), "regla rota");
}
