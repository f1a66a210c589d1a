#include "support/wholeTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTreeView>

namespace testsupport {
namespace {

// What a user reads on a caption: the mnemonic marks are not drawn.
QString shown(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

struct Findings {
    std::vector<std::string> list;
    void add(const QWidget& w, const QString& text, const QString& why)
    {
        list.push_back(QStringLiteral("%1 %2 \"%3\": %4")
                           .arg(QString::fromLatin1(w.metaObject()->className()), w.objectName(), text, why)
                           .toStdString());
    }
};

void checkLabel(const QLabel& label, Findings& out)
{
    const QString text = label.text();
    if (text.isEmpty() || Qt::mightBeRichText(text) || label.textFormat() == Qt::RichText)
        return;
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    // Blanks at the end are not seen.
    QString caption = label.buddy() ? shown(text) : text;
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    if (label.wordWrap()) {
        const int needed = label.heightForWidth(label.contentsRect().width());
        if (needed > label.contentsRect().height())
            out.add(label, caption, QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(room.height()));
        return;
    }
    int needed = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        needed = std::max(needed, label.fontMetrics().horizontalAdvance(line));
    if (needed > room.width())
        out.add(label, caption, QStringLiteral("needs %1 px, has %2").arg(needed).arg(room.width()));
}

void checkButton(const QAbstractButton& button, Findings& out)
{
    const QString caption = shown(button.text());
    if (caption.isEmpty())
        return;
    int needed = 0;
    if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button)) {
        needed = button.sizeHint().width();
    } else if (qobject_cast<const QPushButton*>(&button)) {
        // The caption may use the button's margins but not its frame.
        const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
        needed = button.fontMetrics().horizontalAdvance(caption) + 2 * frame;
        if (!button.icon().isNull())
            needed += button.iconSize().width() + 4;
    } else {
        return;
    }
    if (needed > button.width())
        out.add(button, caption, QStringLiteral("needs %1 px, has %2").arg(needed).arg(button.width()));
}

void checkGroup(const QGroupBox& group, Findings& out)
{
    const QString title = shown(group.title());
    if (title.isEmpty())
        return;
    // The frame's own indent on either side of the title.
    const int needed = group.fontMetrics().horizontalAdvance(title) + 16 + (group.isCheckable() ? 20 : 0);
    if (needed > group.width())
        out.add(group, title, QStringLiteral("needs %1 px, has %2").arg(needed).arg(group.width()));
}

void checkCombo(const QComboBox& combo, Findings& out)
{
    if (combo.isEditable() || combo.currentText().isEmpty())
        return;
    // The drop-down arrow takes about a line's height on the right.
    const int needed = combo.fontMetrics().horizontalAdvance(combo.currentText()) + combo.fontMetrics().height() + 12;
    if (needed > combo.width())
        out.add(combo, combo.currentText(), QStringLiteral("needs %1 px, has %2").arg(needed).arg(combo.width()));
}

void checkHeader(const QAbstractItemView& view, const QHeaderView* header, Findings& out)
{
    if (!header || header->isHidden() || !view.model())
        return;
    const QAbstractItemModel& model = *view.model();
    for (int c = 0; c < model.columnCount(); ++c) {
        // Hidden, or out of sight until the list is scrolled sideways.
        if (header->isSectionHidden(c) || header->sectionViewportPosition(c) >= view.viewport()->width())
            continue;
        const QString heading = model.headerData(c, header->orientation()).toString();
        if (heading.isEmpty())
            continue;
        const int needed = header->fontMetrics().horizontalAdvance(heading) + 8;
        if (header->sectionSize(c) < needed)
            out.add(view, heading,
                    QStringLiteral("heading needs %1 px, column has %2").arg(needed).arg(header->sectionSize(c)));
    }
}

// The cells a user sees without scrolling sideways: each within its column
// and within the view.
void checkCells(const QAbstractItemView& view, const QModelIndex& parent, int& budget, Findings& out)
{
    const QAbstractItemModel& model = *view.model();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    for (int r = 0; r < model.rowCount(parent) && budget > 0; ++r, --budget) {
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QRect cell = view.visualRect(index);
            if (cell.isEmpty())
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view.font());
            // The view's margin either side of a cell's text.
            int needed = metrics.horizontalAdvance(text) + 6;
            if (!index.data(Qt::DecorationRole).isNull())
                needed += view.iconSize().isValid() ? view.iconSize().width() + 4 : 20;
            // A view that scrolls sideways shows a cell whole once scrolled to:
            // it holds its text in its column; else also within the view.
            const bool sideways = model.columnCount(parent) > 1 && view.horizontalScrollBar()->maximum() > 0;
            const int visible =
                sideways ? cell.width() : std::min(cell.right(), view.viewport()->width() - 1) - cell.left() + 1;
            if (needed > visible)
                out.add(view, text, QStringLiteral("cell needs %1 px, shows %2").arg(needed).arg(visible));
        }
        const QModelIndex first = model.index(r, 0, parent);
        if (tree && tree->isExpanded(first))
            checkCells(view, first, budget, out);
    }
}

void checkView(const QAbstractItemView& view, Findings& out)
{
    if (!view.model())
        return;
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        checkHeader(view, tree->header(), out);
    int budget = 60;
    checkCells(view, QModelIndex(), budget, out);
}

} // namespace

std::vector<std::string> cutTexts(const QWidget& root)
{
    Findings out;
    for (const QWidget* w : root.findChildren<const QWidget*>()) {
        if (!w->isVisibleTo(&root))
            continue;
        const bool caption = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                             qobject_cast<const QGroupBox*>(w);
        if (caption && w->parentWidget() && !w->parentWidget()->rect().contains(w->geometry()))
            out.add(*w,
                    qobject_cast<const QLabel*>(w)            ? qobject_cast<const QLabel*>(w)->text()
                    : qobject_cast<const QAbstractButton*>(w) ? qobject_cast<const QAbstractButton*>(w)->text()
                                                              : qobject_cast<const QGroupBox*>(w)->title(),
                    QStringLiteral("runs off its parent"));
        if (const auto* label = qobject_cast<const QLabel*>(w))
            checkLabel(*label, out);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            checkButton(*button, out);
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            checkGroup(*group, out);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            checkCombo(*combo, out);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            checkView(*view, out);
    }
    return out.list;
}

void layOut(QWidget& window)
{
    window.ensurePolished();
    for (QWidget* w : window.findChildren<QWidget*>())
        w->ensurePolished();
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    if (QLayout* layout = window.layout())
        layout->activate();
    // Inner layouts (a button box's) run on a resize a hidden widget never gets.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->layout())
            w->layout()->activate();
}

} // namespace testsupport
