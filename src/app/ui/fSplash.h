#pragma once
// The window shown while the program starts: one picture, no border, on
// top, centred. A one-shot timer closes it once the event loop runs.
#include <QPixmap>
#include <QWidget>

class QTimer;

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    TFormSplash();

    const QPixmap& picture() const { return Image1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap Image1;
};

// Null while no splash window exists.
extern TFormSplash* FormSplash;

// Shows the splash window and closes it `interval` ms after the event loop
// starts handling timers. Does nothing while a splash window exists.
void showSplash(int interval);
// Destroys the splash window and its timer.
void closeSplash();

// The picture of the splash window, 577 x 370.
QPixmap splashPicture();
