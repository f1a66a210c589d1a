#include "recorders/ui/fImport.h"
#include "platform/i18n.h"

#include <QLabel>

namespace {
const TImportDialog::Texts kTexts = {
    holter::i18n::textId("Importar grabaciones de Mirovanta Holter 3"),
    holter::i18n::textId("Seleccione la carpeta con las grabaciones de Mirovanta Holter 3"),
    "FormImport",
};
} // namespace

TFormImport::TFormImport(THolterDatabase* database, holter::Settings* settings, IAcquireDialog* acquire,
                        IProcessingDialogs* processing, QWidget* parent)
    : TImportDialog(kTexts, database, settings, acquire, processing, parent)
{
    setObjectName(QStringLiteral("FormImport"));
    labelImportDir->setObjectName(QStringLiteral("labelImportDir"));
}

ImportFolderListing TFormImport::listFolder(const QString& folder)
{
    return listRecordingFiles(folder.toStdString());
}

TImportFlow::Outcome TFormImport::importWith(TImportFlow& flow, const std::string& path)
{
    return flow.importRecordingFile(path);
}
