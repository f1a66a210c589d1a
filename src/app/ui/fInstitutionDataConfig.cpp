#include "app/ui/fInstitutionDataConfig.h"

#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

enum Column { cName, cDepartment, cData0, cData1, cLogo, cSelected };

// The four text columns at least 200 px and as wide as their heading and
// their texts; the logo and default columns stay out of sight.
void fitColumns(QTreeWidget* list)
{
    for (int c = cName; c <= cData1; ++c) {
        int width = std::max(200, list->header()->sectionSizeHint(c));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            width = std::max(width, QFontMetrics(row->font(c)).horizontalAdvance(row->text(c)) + 12);
        }
        list->setColumnWidth(c, width);
    }
    list->setColumnWidth(cLogo, 1);
    list->setColumnWidth(cSelected, 1);
}

// The memo's lines without the empty ones at its end.
QStringList memoText(const QPlainTextEdit* memo)
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// Lines 1 and 2 of the memo; a missing line is empty.
std::pair<QString, QString> memoLines(const QPlainTextEdit* memo)
{
    const QStringList lines = memoText(memo);
    return {lines.value(0), lines.value(1)};
}

} // namespace

TFormInstitutionDataConfig::TFormInstitutionDataConfig(THolterDatabase* database, QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setObjectName(QStringLiteral("FormInstitutionDataConfig"));
    setWindowTitle(text("Datos institucionales"));

    pnList = holter::panel(this, 8, 8, 604, 220);
    QLabel* title = holter::addLabel(pnList, text("Datos del membrete del informe"), 8, 6, 580, 18);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lvHeadings = new QTreeWidget(pnList);
    lvHeadings->setGeometry(8, 28, 588, 148);
    lvHeadings->setRootIsDecorated(false);
    lvHeadings->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHeadings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHeadings->setHeaderLabels({text("Nombre de la institución"), text("Departamento / servicio / responsable"),
                                 text("Datos adicionales (línea 1)"), text("Datos adicionales (Línea 2)"),
                                 text("Logo"), text("default")});
    fitColumns(lvHeadings);
    btAdd = new QPushButton(text("Agregar"), pnList);
    btAdd->setGeometry(8, 182, 100, 28);
    btEdit = new QPushButton(text("Editar"), pnList);
    btEdit->setGeometry(112, 182, 100, 28);
    btDel = new QPushButton(text("Eliminar"), pnList);
    btDel->setGeometry(216, 182, 100, 28);
    btDefault = new QPushButton(text("Predeterminado"), pnList);
    btDefault->setGeometry(320, 182, 120, 28);

    pnEdit = holter::panel(this, 8, 234, 604, 240);
    holter::addLabel(pnEdit, text("Nombre de la institución"), 8, 6, 300, 16);
    editInstitutionName = new QLineEdit(pnEdit);
    editInstitutionName->setGeometry(8, 22, 300, 22);
    holter::addLabel(pnEdit, text("Departamento / servicio / responsable"), 8, 48, 300, 16);
    editDepartment = new QLineEdit(pnEdit);
    editDepartment->setGeometry(8, 64, 300, 22);
    // The logo panel stands beside this column: a caption longer than the
    // column wraps, and the rows under it move down by what it took.
    QLabel* memoCaption =
        holter::addLabel(pnEdit, text("Datos adicionales (dirección, teléfono, etc) - hasta 2 líneas"), 8, 90, 300, 16);
    memoCaption->setWordWrap(true);
    const int extra = std::max(0, memoCaption->heightForWidth(300) - 16);
    memoCaption->resize(300, 16 + extra);
    memoData = new QPlainTextEdit(pnEdit);
    memoData->setGeometry(8, 106 + extra, 300, 44);
    holter::addLabel(pnEdit, text("Logo de la institución - archivo de imagen"), 8, 154 + extra, 300, 16);
    editLogo = new QLineEdit(pnEdit);
    editLogo->setReadOnly(true);
    editLogo->setGeometry(8, 170 + extra, 266, 22);
    Button1 = new QPushButton(QStringLiteral("..."), pnEdit);
    Button1->setGeometry(278, 170 + extra, 30, 22);
    auto* panelLogo = holter::panel(pnEdit, 320, 22, 276, 170 + extra);
    imgLogo = new QLabel(panelLogo);
    imgLogo->setGeometry(2, 2, 272, 166 + extra);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setWordWrap(true);
    btOK = new QPushButton(text("Aceptar"), pnEdit);
    btOK->setGeometry(428, 202 + extra, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), pnEdit);
    btCancel->setGeometry(516, 202 + extra, 80, 28);
    btCancel->setAutoDefault(false);

    btClose = new QPushButton(text("Cerrar"), this);
    btClose->setGeometry(532, 482 + extra, 80, 28);
    pnEdit->resize(604, 240 + extra);
    setFixedSize(620, 520 + extra);
    btClose->setAutoDefault(false);

    connect(lvHeadings, &QTreeWidget::currentItemChanged, this,
            [this] { holter::guarded(guard(), [this] { lvHeadingsChange(); }); });
    connectGuarded(btAdd, &QPushButton::clicked, &TFormInstitutionDataConfig::btAddClick);
    connectGuarded(btEdit, &QPushButton::clicked, &TFormInstitutionDataConfig::btEditClick);
    connectGuarded(btDel, &QPushButton::clicked, &TFormInstitutionDataConfig::btDelClick);
    connectGuarded(btDefault, &QPushButton::clicked, &TFormInstitutionDataConfig::btDefaultClick);
    connectGuarded(Button1, &QPushButton::clicked, &TFormInstitutionDataConfig::Button1Click);
    connectGuarded(btOK, &QPushButton::clicked, &TFormInstitutionDataConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormInstitutionDataConfig::btCancelClick);
    connect(btClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TFormInstitutionDataConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormInstitutionDataConfig::fillList()
{
    lvHeadings->clear();
    for (const HeadingData& h : database->headings) {
        auto* row = new QTreeWidgetItem(lvHeadings);
        const std::string* cells[] = {&h.name, &h.department, &h.data0, &h.data1, &h.logo, &h.selected};
        for (int c = 0; c < 6; ++c)
            row->setText(c, QString::fromStdString(*cells[c]));
    }
    markDefaults();
}

void TFormInstitutionDataConfig::FormShow()
{
    fillList();
    fitColumns(lvHeadings);
    if (lvHeadings->topLevelItemCount() > 0)
        lvHeadings->setCurrentItem(lvHeadings->topLevelItem(0));
    else
        showRow(nullptr);
    loadLogo();
    setEditMode(false);
}

void TFormInstitutionDataConfig::setEditMode(bool edit)
{
    for (QWidget* w : pnEdit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(w))
            w->setEnabled(edit);
    pnList->setEnabled(!edit);
    if (edit) {
        editInstitutionName->setFocus();
    } else {
        updateButtons();
        lvHeadings->setFocus();
    }
}

void TFormInstitutionDataConfig::updateButtons()
{
    // Without a selected letterhead there is nothing to edit or make default.
    const bool selected = lvHeadings->currentItem() != nullptr;
    btEdit->setEnabled(selected);
    btDel->setEnabled(selected);
    btDefault->setEnabled(selected);
}

void TFormInstitutionDataConfig::clearLogo()
{
    imgLogo->setPixmap(QPixmap());
    imgLogo->setText(QString());
}

void TFormInstitutionDataConfig::loadLogo()
{
    const QString path = editLogo->text();
    if (path.isEmpty()) {
        clearLogo();
        return;
    }
    if (!QFileInfo(path).isFile())
        return; // the preview keeps what it showed
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        imgLogo->setPixmap(QPixmap());
        imgLogo->setText(text("No se puede mostrar la imagen del logo."));
        return;
    }
    imgLogo->setText(QString());
    imgLogo->setPixmap(QPixmap::fromImage(
        image.width() > imgLogo->width() || image.height() > imgLogo->height()
            ? image.scaled(imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image));
}

void TFormInstitutionDataConfig::lvHeadingsChange()
{
    showRow(lvHeadings->currentItem());
    updateButtons();
}

void TFormInstitutionDataConfig::showRow(QTreeWidgetItem* row)
{
    // No letterhead: an empty panel (a cancelled first one leaves nothing).
    if (!row) {
        editInstitutionName->clear();
        editDepartment->clear();
        memoData->clear();
        editLogo->clear();
        return;
    }
    editInstitutionName->setText(row->text(cName));
    editDepartment->setText(row->text(cDepartment));
    memoData->clear();
    memoData->setPlainText(row->text(cData0) + QLatin1Char('\n') + row->text(cData1));
    editLogo->setText(row->text(cLogo));
}

void TFormInstitutionDataConfig::markDefaults()
{
    for (int i = 0; i < lvHeadings->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvHeadings->topLevelItem(i);
        QFont f = lvHeadings->font();
        f.setBold(row->text(cSelected) == QLatin1String("true"));
        for (int c = 0; c < 6; ++c)
            row->setFont(c, f);
    }
}

void TFormInstitutionDataConfig::btAddClick()
{
    editInstitutionName->clear();
    editDepartment->clear();
    memoData->clear();
    editLogo->clear();
    adding = true;
    setEditMode(true);
}

void TFormInstitutionDataConfig::btEditClick()
{
    if (!lvHeadings->currentItem())
        return;
    adding = false;
    setEditMode(true);
}

void TFormInstitutionDataConfig::Button1Click()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    holter::FileQuestion question;
    question.title = text("Logo de la institución - archivo de imagen");
    const QFileInfo current(editLogo->text());
    if (!editLogo->text().isEmpty() && current.isFile()) {
        question.folder = current.absolutePath();
        question.fileName = current.fileName();
    }
    question.filter = text("Imágenes") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString chosen = holter::userMessages().chooseOpenFile(this, question);
    if (chosen.isEmpty())
        return;
    editLogo->setText(chosen);
    loadLogo();
}

void TFormInstitutionDataConfig::btOKClick()
{
    // The letterhead keeps two lines: a third is not dropped unseen.
    if (memoText(memoData).size() > 2) {
        holter::userMessages().showMessage(
            this, text("Los datos adicionales admiten hasta 2 líneas: reúna el texto en 2 líneas para no perder "
                       "las siguientes."));
        memoData->setFocus();
        return;
    }
    const int shownBefore = lvHeadings->indexOfTopLevelItem(lvHeadings->currentItem());
    QTreeWidgetItem* row = adding ? nullptr : lvHeadings->currentItem();
    if (adding) {
        row = new QTreeWidgetItem(lvHeadings);
        row->setText(cSelected, QStringLiteral("false"));
    }
    if (row) {
        const auto [data0, data1] = memoLines(memoData);
        row->setText(cName, editInstitutionName->text());
        row->setText(cDepartment, editDepartment->text());
        row->setText(cData0, data0);
        row->setText(cData1, data1);
        row->setText(cLogo, editLogo->text());
        markDefaults();
        lvHeadings->setCurrentItem(row);
        storeHeadings(shownBefore);
    }
    setEditMode(false);
}

void TFormInstitutionDataConfig::btCancelClick()
{
    showRow(lvHeadings->currentItem());
    // The preview shows the letterhead shown again, not the file tried.
    clearLogo();
    loadLogo();
    setEditMode(false);
}

void TFormInstitutionDataConfig::btDelClick()
{
    QTreeWidgetItem* row = lvHeadings->currentItem();
    if (!row)
        return;
    if (!holter::userMessages().confirmDeletion(this, text("¿Desea eliminar este rótulo?")))
        return;
    const int shownBefore = lvHeadings->indexOfTopLevelItem(row);
    delete row;
    storeHeadings(shownBefore);
    lvHeadingsChange();
}

void TFormInstitutionDataConfig::btDefaultClick()
{
    QTreeWidgetItem* selected = lvHeadings->currentItem();
    if (!selected)
        return;
    for (int i = 0; i < lvHeadings->topLevelItemCount(); ++i)
        lvHeadings->topLevelItem(i)->setText(cSelected, QStringLiteral("false"));
    selected->setText(cSelected, QStringLiteral("true"));
    markDefaults();
    const auto [data0, data1] = memoLines(memoData);
    database->setConfig("institution/name", editInstitutionName->text().toStdString());
    database->setConfig("institution/department", editDepartment->text().toStdString());
    database->setConfig("institution/data[0]", data0.toStdString());
    database->setConfig("institution/data[1]", data1.toStdString());
    database->setConfig("institution/logo", editLogo->text().toStdString());
    storeHeadings(lvHeadings->indexOfTopLevelItem(selected));
}

void TFormInstitutionDataConfig::storeHeadings(int shownBefore)
{
    std::vector<HeadingData> headings;
    for (int i = 0; i < lvHeadings->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvHeadings->topLevelItem(i);
        headings.push_back({row->text(cName).toStdString(), row->text(cDepartment).toStdString(),
                            row->text(cLogo).toStdString(), row->text(cData0).toStdString(),
                            row->text(cData1).toStdString(), row->text(cSelected).toStdString()});
    }
    std::vector<HeadingData> stored = std::exchange(database->headings, std::move(headings));
    try {
        if (auto* raw = dynamic_cast<TRawFileHolterDatabase*>(database))
            raw->saveHeadings();
    } catch (...) {
        // The list goes back to what the table on disk holds, so a second
        // try after the failure adds no second letterhead and a deletion
        // that was not stored shows its row again. The inputs keep what
        // the user typed.
        database->headings = std::move(stored);
        const QSignalBlocker quiet(lvHeadings);
        fillList();
        if (shownBefore >= 0 && shownBefore < lvHeadings->topLevelItemCount())
            lvHeadings->setCurrentItem(lvHeadings->topLevelItem(shownBefore));
        throw;
    }
}
