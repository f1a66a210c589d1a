#include "app/ui/actionList.h"

#include "platform/ui/handlerGuard.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

TActionList::TActionList(QWidget* owner_, QString unknownError_)
    : QObject(owner_), owner(owner_), unknownError(std::move(unknownError_))
{
}

TActionList::~TActionList() = default;

TActionList::Entry* TActionList::find(QAction* action)
{
    for (auto& [a, entry] : entries)
        if (a == action)
            return &entry;
    return nullptr;
}

void TActionList::add(QAction* action)
{
    if (find(action))
        return;
    entries.emplace_back(action, Entry{});
    order.push_back(action);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, action](bool checked) { run(action, checked); });
}

void TActionList::bind(QAction* action, Effect execute, Rule update)
{
    add(action);
    Entry* entry = find(action);
    entry->execute = std::move(execute);
    entry->update = std::move(update);
    entry->bound = true;
    this->update(action);
}

std::vector<QAction*> TActionList::unbound() const
{
    std::vector<QAction*> out;
    for (const auto& [action, entry] : entries)
        if (!entry.bound && !entry.neverEnabled)
            out.push_back(action);
    return out;
}

void TActionList::disable(QAction* action)
{
    add(action);
    find(action)->neverEnabled = true;
    action->setEnabled(false);
}

bool TActionList::update(QAction* action)
{
    Entry* entry = find(action);
    if (!entry)
        return action->isEnabled();
    if (entry->neverEnabled || !entry->bound) {
        action->setEnabled(false);
        return false;
    }
    if (!entry->update) {
        action->setEnabled(true);
        return true;
    }
    try {
        entry->update(action);
        entry->ruleFailed = false;
    } catch (...) {
        action->setEnabled(false);
        if (!entry->ruleFailed) {
            entry->ruleFailed = true;
            holter::HandlerGuard::showing(owner, unknownError).report(std::current_exception());
        }
    }
    return action->isEnabled();
}

void TActionList::updateAll()
{
    // A message box shown by a rule runs a loop of its own.
    if (updating)
        return;
    updating = true;
    for (QAction* action : order)
        update(action);
    updating = false;
}

void TActionList::watch(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions())
            update(action);
    });
}

void TActionList::updateWhenIdle()
{
    auto* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (dispatcher)
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionList::updateAll);
}

void TActionList::run(QAction* action, bool checkedAfterToggle)
{
    // A checkable action has been toggled by Qt already; the effect decides
    // its state, as the rule does.
    if (action->isCheckable())
        action->setChecked(!checkedAfterToggle);
    Entry* entry = find(action);
    if (!entry || !update(action) || !entry->execute)
        return;
    holter::guarded(holter::HandlerGuard::showing(owner, unknownError), entry->execute);
}
