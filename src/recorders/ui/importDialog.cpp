#include "recorders/ui/importDialog.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "recorders/acquireDialog.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kClientWidth = 463;
constexpr int kClientHeight = 280;

std::set<int> studyNumbers(THolterDatabase& database)
{
    std::set<int> numbers;
    StudyData s;
    for (bool found = database.firstStudy(s); found; found = database.nextStudy(s))
        numbers.insert(s.id);
    return numbers;
}
} // namespace

TImportDialog::TImportDialog(const Texts& texts, THolterDatabase* database, holter::Settings* settings,
                             IAcquireDialog* acquire, IProcessingDialogs* processing, QWidget* parent)
    : THolterDialog(parent), texts(texts), database(database), settings(settings), acquire(acquire),
      processing(processing)
{
    setWindowTitle(text(texts.caption));
    setFixedSize(kClientWidth, kClientHeight);

    btSearch = new QPushButton(text("Buscar archivos en..."), this);
    // The button holds its whole caption; the folder beside it gives way.
    const int searchWidth = std::max(130, btSearch->sizeHint().width());
    btSearch->setGeometry(8, 8, searchWidth, 25);
    btSearch->setAutoDefault(false);
    labelImportDir =
        holter::addLabel(this, QStringLiteral("------------------"), 16 + searchWidth, 12, 439 - searchWidth, 17);
    QFont bold = labelImportDir->font();
    bold.setBold(true);
    labelImportDir->setFont(bold);

    fileList = new QTreeWidget(this);
    fileList->setGeometry(8, 40, 447, 198);
    fileList->setRootIsDecorated(false);
    fileList->setItemsExpandable(false);
    fileList->setUniformRowHeights(true);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setHeaderLabels({text("Archivo"), text("Paciente"), text("Fecha/hora ")});
    fileList->header()->setStretchLastSection(false);
    fileList->header()->setSectionsMovable(false);
    fileList->setColumnWidth(0, 100);
    fileList->setColumnWidth(1, 160);
    fileList->setColumnWidth(2, 120);
    // The selection keeps its colour when the list loses the focus.
    QPalette palette = fileList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    fileList->setPalette(palette);

    btImport = new QPushButton(text("Importar"), this);
    btImport->setGeometry(292, 247, 75, 25);
    btImport->setDefault(true);
    btClose = new QPushButton(text("Cerrar"), this);
    btClose->setGeometry(380, 247, 75, 25);
    btClose->setAutoDefault(false);

    unknownError = text("Error no especificado al crear estudio");
    connectGuarded(btSearch, &QPushButton::clicked, &TImportDialog::btSearchClick);
    connectGuarded(btImport, &QPushButton::clicked, &TImportDialog::btImportClick);
    connectGuarded(btClose, &QPushButton::clicked, &TImportDialog::btCloseClick);
    connectGuarded(fileList, &QTreeWidget::itemDoubleClicked, &TImportDialog::btImportClick);
}

int TImportDialog::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

QString TImportDialog::lastLocation() const
{
    const std::string key = std::string(texts.settingsGroup) + "/LastLocation";
    if (settings && settings->contains(key))
        return QString::fromStdString(settings->value(key));
    // The old default was a drive path; the home folder stands in for it.
    return QDir::homePath();
}

void TImportDialog::FormShow()
{
    const QString folder = lastLocation();
    showFolder(folder);
}

void TImportDialog::showFolder(const QString& folder)
{
    // A long path runs past the label; the tip shows it whole.
    labelImportDir->setText(folder);
    labelImportDir->setToolTip(folder);
    fillFileList(folder);
}

void TImportDialog::fillFileList(const QString& folder)
{
    const holter::WaitCursor wait;
    fileList->clear();
    for (const ImportListRow& row : listFolder(folder))
        fileList->addTopLevelItem(new QTreeWidgetItem(QStringList{row.fileName, row.patient, row.dateTime}));
}

void TImportDialog::btSearchClick()
{
    const QString folder = holter::userMessages().chooseFolder(this, text(texts.browseTitle), labelImportDir->text());
    if (folder.isEmpty())
        return;
    showFolder(folder);
    if (settings)
        settings->setValue(std::string(texts.settingsGroup) + "/LastLocation", folder.toStdString());
}

void TImportDialog::btImportClick()
{
    const QList<QTreeWidgetItem*> selected = fileList->selectedItems();
    if (selected.isEmpty()) {
        holter::userMessages().showMessage(this, text("Seleccione en la lista la grabación que desea importar."));
        return;
    }
    QString path = labelImportDir->text();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    importFile(path + selected.front()->text(0));
}

void TImportDialog::btCloseClick()
{
    reject();
}

void TImportDialog::importFile(const QString& path)
{
    if (!database || !acquire || !processing)
        throw holter::DialogError("TFormImport : faltan la base de datos o los diálogos de adquisición y procesamiento");
    const std::set<int> before = studyNumbers(*database);
    TImportFlow flow(*database, *acquire, *processing, *this);
    lastOutcome = importWith(flow, path.toStdString());
    tellStored(before);
}

void TImportDialog::tellStored(const std::set<int>& before)
{
    // Failures and an incomplete acquisition were told by the import itself.
    const char* format = nullptr;
    if (lastOutcome == TImportFlow::Processed)
        format = holter::i18n::textId(
            "Importación terminada: el estudio N° %i quedó procesado y puede abrirse desde \"Abrir estudio\".");
    else if (lastOutcome == TImportFlow::Acquired)
        format = holter::i18n::textId("Importación terminada: el estudio N° %i quedó adquirido, sin procesar; "
                                      "\"Abrir estudio\" ofrecerá procesarlo.");
    if (!format)
        return;
    int stored = 0;
    for (int id : studyNumbers(*database))
        if (before.count(id) == 0)
            stored = std::max(stored, id);
    if (stored <= 0)
        return;
    const std::string translated = holter::i18n::translateFormat(holter::i18n::kDefaultDomain, format);
    char buffer[512];
    // translateFormat keeps the one integer conversion of the original.
    std::snprintf(buffer, sizeof buffer, translated.c_str(), stored);
    holter::userMessages().showInformation(this, QString::fromUtf8(buffer));
}

void TImportDialog::showMessage(const std::string& text)
{
    holter::userMessages().showMessage(this, QString::fromStdString(text));
}

bool TImportDialog::confirm(const std::string& text)
{
    // No closes the study as it stands and loses nothing: Esc means No.
    return holter::userMessages().askYesNo(this, QString::fromStdString(text), holter::IUserMessages::No)
           != holter::IUserMessages::No;
}
