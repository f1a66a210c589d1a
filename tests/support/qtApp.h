#pragma once
// One QApplication for all widget tests of this binary (offscreen platform);
// the test environment deletes it after the last test.
#include <QApplication>

#include <cstdlib>

inline QApplication*& testAppSlot()
{
    static QApplication* app = nullptr;
    return app;
}

inline QApplication& testApp()
{
    static int argc = 1;
    static char name[] = "holter_tests";
    static char* argv[] = {name, nullptr};
    QApplication*& app = testAppSlot();
    if (!app) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = new QApplication(argc, argv);
    }
    return *app;
}
