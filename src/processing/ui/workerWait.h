#pragma once
// The event loop a dialog runs while it waits for its worker thread to end
// (the worker's reports reach the dialog meanwhile); the dialog's handler of
// the worker's end quits it.
#include <QEventLoop>

class TWorkerWait {
public:
    void run()
    {
        QEventLoop loop;
        current = &loop;
        loop.exec();
        current = nullptr;
    }
    void quit()
    {
        if (current)
            current->quit();
    }

private:
    QEventLoop* current = nullptr;
};
