#include "views/ui/frameToolBar.h"

#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"
#include "views/jumpToTime.h"

#include <QAction>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <utility>

namespace holter {

namespace {

// The time field of a masked "hh:mm": the click that enters it starts the
// typing at the first digit, whatever place was clicked (a caret left at the
// end turns "20:00" into "__:_2"). Later clicks place the caret as usual.
class TTimeOfDayEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        enteredByClick = event->reason() == Qt::MouseFocusReason;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        const bool blank = !displayText().contains(QRegularExpression(QStringLiteral("[0-9]")));
        if (std::exchange(enteredByClick, false) && !blank && !hasSelectedText())
            selectAll(); // typing replaces the time shown, from its first digit
        else if (blank)
            setCursorPosition(0);
    }

private:
    bool enteredByClick = false;
};

} // namespace

TChannelToggles::TChannelToggles(QWidget* owner, QBoxLayout* bar, std::function<bool(int)> visibleOf,
                                 std::function<void(int, bool)> setVisible)
    : QObject(owner), visible(std::move(visibleOf))
{
    bar->addWidget(new QLabel(uiText("Ver canales"), owner));
    static const char* const captions[] = {"1°", "2°", "3°"};
    static const char* const names[] = {i18n::textId("Canal 1"), i18n::textId("Canal 2"), i18n::textId("Canal 3")};
    for (int i = 0; i < 3; ++i) {
        auto* action = new QAction(uiText(names[i]), owner);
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
        buttons[static_cast<std::size_t>(i)] = button;
    }
}

void TChannelToggles::update()
{
    for (int i = 0; i < 3; ++i) {
        QAction* a = actions[static_cast<std::size_t>(i)];
        a->setEnabled(true);
        a->setChecked(visible(i));
        a->setVisible(i < channelCount);
        buttons[static_cast<std::size_t>(i)]->setVisible(i < channelCount);
    }
}

void TChannelToggles::setChannelCount(int count)
{
    channelCount = count;
    update();
}

TJumpToTime::TJumpToTime(QWidget* owner_, QBoxLayout* bar, View view_)
    : QObject(owner_), owner(owner_), view(std::move(view_))
{
    bar->addSpacing(8);
    bar->addWidget(new QLabel(uiText("Ir a horario"), owner));
    edJumpToTime = new TTimeOfDayEdit(owner);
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
        userMessages().showMessage(owner, uiText("La hora ingresada no es válida"));
        edJumpToTime->setFocus();
        return;
    }
    view.setStartTime(*start);
    edJumpToTime->setModified(false);
}

} // namespace holter
