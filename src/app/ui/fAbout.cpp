#include "app/ui/fAbout.h"

#include "app/aboutText.h"
#include "app/ui/mainIcons.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

void setLinkHover(QLabel* link, bool over)
{
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, over ? QColor(Qt::blue) : link->parentWidget()->palette().color(QPalette::WindowText));
    link->setPalette(p);
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : THolterDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(text("Acerca de..."));
    setFixedSize(420, 220);

    QFrame* Panel1 = holter::panel(this, 8, 8, 404, 166);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto* ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(12, 12, 32, 32);
    ProgramIcon->setPixmap(actionIcon(QStringLiteral("HelpAbout")).pixmap(32, 32));

    ApplicationName = holter::addLabel(Panel1, QStringLiteral("Mirovanta Holter 3"), 56, 12, 330, 18);
    QFont bold = ApplicationName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    ApplicationName->setFont(bold);
    ProductVersion = holter::addLabel(Panel1, holter::aboutVersionText(), 56, 32, 330, 16);
    AboutText = holter::addLabel(
        Panel1, text("Ante cualquier duda o sugerencia comuníquese con nuestro servicio técnico."), 12, 60, 380, 34);
    AboutText->setWordWrap(true);
    holter::addLabel(Panel1, text("Servicio técnico: "), 12, 106, 110, 16);
    TechSupport = holter::addLabel(Panel1, QString::fromLatin1(holter::kSupportMail), 124, 106, 270, 16);
    holter::addLabel(Panel1, text("Sitio web: "), 12, 130, 110, 16);
    WebSite = holter::addLabel(Panel1, QString::fromLatin1(holter::kWebSite), 124, 130, 270, 16);
    for (QLabel* link : {TechSupport, WebSite}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setAttribute(Qt::WA_Hover);
        link->installEventFilter(this);
    }

    OKButton = new QPushButton(text("Cerrar"), this);
    OKButton->setGeometry(170, 182, 80, 28);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TAboutBox::TechSupportClick()
{
    holter::WaitCursor wait;
    holter::userMessages().openUrl(holter::supportMailUrl());
}

void TAboutBox::WebSiteClick()
{
    holter::WaitCursor wait;
    holter::userMessages().openUrl(holter::webSiteUrl());
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    if (link != TechSupport && link != WebSite)
        return THolterDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setLinkHover(link, true);
        break;
    case QEvent::Leave:
        setLinkHover(link, false);
        break;
    case QEvent::MouseButtonRelease:
        holter::guarded(guard(), [this, link] { link == TechSupport ? TechSupportClick() : WebSiteClick(); });
        return true;
    default:
        break;
    }
    return THolterDialog::eventFilter(watched, event);
}
