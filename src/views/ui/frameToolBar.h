#pragma once
// The tool bar pieces the ECG strip and the compressed page share: three
// channel toggles and the "Ir a horario" jump.
#include <QObject>

#include <array>
#include <functional>

class QAction;
class QToolButton;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace holter {

// "Ver canales" and three checkable actions on tool buttons "1°", "2°",
// "3°" (objects ActionChannel1..3). Each flips its channel and then shows
// the channel's state again; all three stay enabled whatever the channel
// count.
class TChannelToggles : public QObject {
    Q_OBJECT
public:
    TChannelToggles(QWidget* owner, QBoxLayout* bar, std::function<bool(int)> visible,
                    std::function<void(int, bool)> setVisible);
    // Reads the display's state into the actions.
    void update();
    // Shows the toggles of the recording's channels only.
    void setChannelCount(int count);

    std::array<QAction*, 3> actions{};
    std::array<QToolButton*, 3> buttons{};

private:
    std::function<bool(int)> visible;
    int channelCount = 3;
};

// "Ir a horario", the masked "hh:mm" edit and "->"; Enter in the edit jumps
// too. The jump is computed by jumpStartTime; an invalid text shows "La
// hora ingresada no es válida" and leaves the view where it is.
class TJumpToTime : public QObject {
    Q_OBJECT
public:
    struct View {
        std::function<double()> startTime;
        std::function<double()> duration;
        std::function<double()> signalStart;
        std::function<void(double)> setStartTime;
    };
    TJumpToTime(QWidget* owner, QBoxLayout* bar, View view);
    void jump();

    QLineEdit* edJumpToTime;
    QPushButton* btJumpToTime;

private:
    QWidget* owner;
    View view;
};

} // namespace holter
