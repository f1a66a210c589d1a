#include "app/ui/fColorCodeConfig.h"

#include "model/holterDatabase.h"
#include "platform/draw/tColor.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// The label at the left and the colour's swatch at the right of each row.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QRect r = option.rect;
        const QColor swatch = holter::fromTColor(index.data(Qt::UserRole).toUInt());
        painter->fillRect(QRect(QPoint(r.right() + 1 - 25, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)),
                          swatch);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }
};

} // namespace

TFormColorCodeConfig::TFormColorCodeConfig(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setObjectName(QStringLiteral("FormColorCodeConfig"));
    setWindowTitle(text("Colores de latidos según tipo"));
    setFixedSize(300, 282);

    QLabel* hint = holter::addLabel(
        this, text("Seleccione el color que desea modificar y presione <Color...> o haga doble clic"), 12, 8, 276,
        32);
    hint->setWordWrap(true);
    listColors = new QListWidget(this);
    listColors->setGeometry(12, 44, 190, 140);
    listColors->setItemDelegate(new SwatchDelegate(listColors));
    btChangeColor = new QPushButton(text("Color..."), this);
    btChangeColor->setGeometry(210, 44, 80, 28);
    btChangeColor->setAutoDefault(false);
    QLabel* note = holter::addLabel(this, text("NOTA: Los cambios tomarán efecto la próxima vez que abra un estudio."), 12,
                                    192, 276, 34);
    note->setWordWrap(true);
    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(122, 242, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(210, 242, 80, 28);
    btCancel->setAutoDefault(false);

    connectGuarded(btChangeColor, &QPushButton::clicked, &TFormColorCodeConfig::btChangeColorClick);
    connectGuarded(listColors, &QListWidget::itemDoubleClicked, &TFormColorCodeConfig::btChangeColorClick);
    connectGuarded(btOK, &QPushButton::clicked, &TFormColorCodeConfig::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TFormColorCodeConfig::reject);
}

int TFormColorCodeConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormColorCodeConfig::FormShow()
{
    colors = holter::readColorCodes(*database);
    listColors->clear();
    for (const holter::ColorCode& entry : colors)
        listColors->addItem(QString::fromStdString(entry.label));
    showColors();
}

void TFormColorCodeConfig::showColors()
{
    for (int i = 0; i < listColors->count() && i < static_cast<int>(colors.size()); ++i)
        listColors->item(i)->setData(Qt::UserRole, static_cast<uint>(colors[i].color));
    listColors->viewport()->update();
}

void TFormColorCodeConfig::btChangeColorClick()
{
    const int row = listColors->currentRow();
    if (row < 0 || row >= static_cast<int>(colors.size()))
        return;
    const auto chosen = holter::userMessages().chooseColor(this, holter::fromTColor(colors[row].color), QString());
    if (chosen)
        colors[row].color = holter::tColorFromRgb(chosen->rgb());
    showColors();
}

void TFormColorCodeConfig::btOKClick()
{
    holter::writeColorCodes(*database, colors);
    done(mrOk);
}
