#pragma once
// The commands of the main window. Each action has an update rule, which sets
// its enabled and checked state, and an execute effect. The rules run when
// the event loop is about to wait, when a menu opens and right before an
// action runs; an action that its rule disables then does nothing. Every
// rule and effect runs under the handler guard.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

class TActionList : public QObject {
    Q_OBJECT
public:
    using Effect = std::function<void()>;
    using Rule = std::function<void(QAction*)>;

    // Errors of rules and effects are shown over `owner`, or as
    // `unknownError` when they carry no text.
    TActionList(QWidget* owner, QString unknownError);
    ~TActionList() override;

    // An action without an effect yet: disabled until it is bound.
    void add(QAction* action);
    // Gives an action its effect and, optionally, its rule; an action bound
    // without a rule is always enabled.
    void bind(QAction* action, Effect execute, Rule update = {});
    // An action that no rule may ever enable.
    void disable(QAction* action);

    // Runs the rule of one action; whether it is enabled afterwards.
    bool update(QAction* action);
    // Runs every rule.
    void updateAll();
    // Runs the rules of a menu's actions each time it opens.
    void watch(QMenu* menu);
    // Runs every rule whenever the event loop is about to wait.
    void updateWhenIdle();

    const std::vector<QAction*>& actions() const { return order; }
    // The actions added but neither bound nor disabled for good: commands
    // that would stay off without anybody having meant it.
    std::vector<QAction*> unbound() const;

private:
    struct Entry {
        Effect execute;
        Rule update;
        bool bound = false;
        bool neverEnabled = false;
        bool ruleFailed = false; // shown once, not at every idle pass
    };
    Entry* find(QAction* action);
    void run(QAction* action, bool checkedAfterToggle);

    QWidget* owner;
    QString unknownError;
    std::vector<QAction*> order;
    std::vector<std::pair<QAction*, Entry>> entries;
    bool updating = false;
};
