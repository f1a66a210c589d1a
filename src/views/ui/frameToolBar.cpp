#include "views/ui/frameToolBar.h"

#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "views/jumpToTime.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace holter {

namespace {
QString text(const char* msgid) { return QString::fromStdString(i18n::tr(msgid)); }
} // namespace

TChannelToggles::TChannelToggles(QWidget* owner, QBoxLayout* bar, std::function<bool(int)> visibleOf,
                                 std::function<void(int, bool)> setVisible)
    : QObject(owner), visible(std::move(visibleOf))
{
    bar->addWidget(new QLabel(text("Ver canales"), owner));
    static const char* const captions[] = {"1°", "2°", "3°"};
    static const char* const names[] = {i18n::textId("Canal 1"), i18n::textId("Canal 2"), i18n::textId("Canal 3")};
    for (int i = 0; i < 3; ++i) {
        auto* action = new QAction(text(names[i]), owner);
        action->setObjectName(QStringLiteral("ActionChannel%1").arg(i + 1));
        action->setCheckable(true);
        action->setIconText(QString::fromUtf8(captions[i]));
        connect(action, &QAction::triggered, this, [this, i, setVisible] {
            setVisible(i, !visible(i));
            update();
        });
        auto* button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("sbChannel%1").arg(i + 1));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        QFont f = button->font();
        f.setBold(true);
        button->setFont(f);
        bar->addWidget(button);
        actions[static_cast<std::size_t>(i)] = action;
    }
}

void TChannelToggles::update()
{
    for (int i = 0; i < 3; ++i) {
        QAction* a = actions[static_cast<std::size_t>(i)];
        a->setEnabled(true);
        a->setChecked(visible(i));
    }
}

TJumpToTime::TJumpToTime(QWidget* owner_, QBoxLayout* bar, View view_)
    : QObject(owner_), owner(owner_), view(std::move(view_))
{
    bar->addSpacing(8);
    bar->addWidget(new QLabel(text("Ir a horario"), owner));
    edJumpToTime = new QLineEdit(owner);
    edJumpToTime->setObjectName(QStringLiteral("edJumpToTime"));
    edJumpToTime->setInputMask(QString::fromLatin1(kJumpTimeMask));
    edJumpToTime->setFixedWidth(edJumpToTime->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) + 12);
    edJumpToTime->setModified(false);
    btJumpToTime = new QPushButton(QStringLiteral("->"), owner);
    btJumpToTime->setObjectName(QStringLiteral("btJumpToTime"));
    btJumpToTime->setFixedWidth(32);
    bar->addWidget(edJumpToTime);
    bar->addWidget(btJumpToTime);
    connect(btJumpToTime, &QPushButton::clicked, this, &TJumpToTime::jump);
    connect(edJumpToTime, &QLineEdit::returnPressed, this, &TJumpToTime::jump);
}

void TJumpToTime::jump()
{
    const std::optional<double> start = jumpStartTime(
        {edJumpToTime->displayText(), edJumpToTime->isModified(), view.startTime(), view.duration(), view.signalStart()});
    if (!start) {
        userMessages().showMessage(owner, text("La hora ingresada no es válida"));
        edJumpToTime->setFocus();
        return;
    }
    view.setStartTime(*start);
    edJumpToTime->setModified(false);
}

} // namespace holter
