#include "views/ui/fCreateBeatSubclass.h"

#include "model/beatClassification.h"
#include "platform/ui/userMessages.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
constexpr int kMaxSubtypeLength = 32;
// What a title bar takes beside its text: the icon and three buttons.
constexpr int kTitleBarExtras = 120;

// The width a window's title needs on its title bar.
int titleWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}
} // namespace

TFormCreateBeatSubclass::TFormCreateBeatSubclass(QWidget* parent) : THolterDialog(parent)
{
    setObjectName(QStringLiteral("FormCreateBeatSubclass"));
    setWindowTitle(text("Nueva subclase de latidos"));
    lbType = new QLabel(text("Tipo"), this);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    lbSubtype = new QLabel(text("Subtipo"), this);
    edSubtype = new QLineEdit(this);
    edSubtype->setObjectName(QStringLiteral("edSubtype"));
    edSubtype->setMaxLength(kMaxSubtypeLength);
    lbType->setBuddy(cbType);
    lbSubtype->setBuddy(edSubtype);
    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lbType, 0, 0);
    fields->addWidget(cbType, 0, 1);
    fields->addWidget(lbSubtype, 1, 0);
    fields->addWidget(edSubtype, 1, 1);
    fields->setColumnMinimumWidth(1, 180);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Wide enough for the whole title in every language.
    layout->addItem(new QSpacerItem(titleWidth(*this), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<TBeatSubclass> TFormCreateBeatSubclass::ask()
{
    if (execute() != mrOk)
        return std::nullopt;
    return answer;
}

void TFormCreateBeatSubclass::showEvent(QShowEvent* event)
{
    THolterDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormCreateBeatSubclass::FormShow()
{
    cbType->clear();
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        const char* label = TBeatClassification::getBasicTypeLabel(code);
        if (!label)
            break;
        cbType->addItem(QString::fromUtf8(label));
    }
    cbType->setCurrentIndex(0);
    edSubtype->clear();
    edSubtype->setFocus();
}

bool TFormCreateBeatSubclass::validate()
{
    answer.typeCode = cbType->currentIndex();
    answer.subtype = edSubtype->text().trimmed();
    if (answer.subtype.isEmpty()) {
        holter::userMessages().showMessage(this, text("Debe ingresar una etiqueta de subtipo"));
        edSubtype->setFocus();
        return false;
    }
    return true;
}
