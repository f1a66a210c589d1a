#pragma once
// Keeps chosen shortcuts of the main window working while a text editor has
// the focus: an editor claims keys such as Ctrl+A (select all) before any
// shortcut sees them; the workstation's commands come first.
#include <QObject>

#include <vector>

class QAction;
class QWidget;

class TShortcutPriority : public QObject {
    Q_OBJECT
public:
    // Watches the application's key events for widgets inside `window`.
    TShortcutPriority(QWidget* window, std::vector<QAction*> actions);
    ~TShortcutPriority() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    std::vector<QAction*> actions;
};
