// Pictures of the splash window and of the main window with a menu open and
// its hint in the status bar, saved where HOLTER_SHOTS points. Under a real
// X server the screen itself is taken, so the menu and every decoration show
// as a user sees them.
#include "app/ui/shellFixture.h"

#include "app/ui/fSplash.h"
#include "support/shots.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

namespace {

bool onRealScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window as shown, with the open menu painted where it stands.
QPixmap picture(QWidget& window, QMenu* menu)
{
    if (onRealScreen()) {
        const QRect frame = window.frameGeometry();
        return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                            frame.height());
    }
    QPixmap shot = window.grab();
    if (menu && menu->isVisible()) {
        QPainter g(&shot);
        g.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
    }
    return shot;
}

} // namespace

TEST_F(ShellTest, PicturesOfTheSplashAndTheMainWindow)
{
    TSplashScreen splashScreen(60000);
    TFormSplash* window = splashScreen.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100);
    const QPixmap splash = onRealScreen()
        ? QGuiApplication::primaryScreen()->grabWindow(0, window->x(), window->y(), window->width(),
                                                       window->height())
        : window->grab();
    EXPECT_EQ(splash.size(), QSize(577, 370));
    testsupport::saveShot(splash.toImage(), QStringLiteral("FormSplash"));
    splashScreen.close();

    TMainForm& w = start();
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(200);
    QMenu* view = w.menuBar()->actions().at(2)->menu();
    w.menuBar()->setActiveAction(view->menuAction());
    QTest::qWait(100);
    ASSERT_TRUE(view->isVisible());
    view->setActiveAction(w.ActionShowToolbar);
    QTest::qWait(200);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Ver/ocultar Barra de herramientas");
    testsupport::saveShot(picture(w, view).toImage(), QStringLiteral("MainForm"));
    view->close();
}
