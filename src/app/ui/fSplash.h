#pragma once
// The window shown while the program starts: one picture, no border, on
// top, centred. A one-shot timer closes it once the event loop runs.
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>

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

// Shows the splash window at once and closes it `interval` ms after the
// event loop starts handling timers, or when closed or destroyed first.
class TSplashScreen {
public:
    explicit TSplashScreen(int interval);
    ~TSplashScreen();
    TSplashScreen(const TSplashScreen&) = delete;
    TSplashScreen& operator=(const TSplashScreen&) = delete;

    // Null once closed.
    TFormSplash* window() const { return form.get(); }
    void close();

private:
    std::unique_ptr<TFormSplash> form;
    QTimer timer;
};

// The picture of the splash window, 577 x 370.
QPixmap splashPicture();
