#include "recorders/ui/fImportLegacy.h"
#include "platform/i18n.h"

#include <QLabel>

namespace {
const TImportDialog::Texts kTexts = {
    holter::i18n::textId("Importar grabaciones de Mirovanta Holter 2.xx"),
    holter::i18n::textId("Seleccione la carpeta con las grabaciones de Mirovanta Holter 2.xx"),
    "FormImportLegacy",
};
} // namespace

TFormImportLegacy::TFormImportLegacy(THolterDatabase* database, holter::Settings* settings, IAcquireDialog* acquire,
                                    IProcessingDialogs* processing, QWidget* parent)
    : TImportDialog(kTexts, database, settings, acquire, processing, parent), labelMirovantaDir(labelImportDir)
{
    setObjectName(QStringLiteral("FormImportLegacy"));
    labelMirovantaDir->setObjectName(QStringLiteral("labelMirovantaDir"));
}

ImportFolderListing TFormImportLegacy::listFolder(const QString& folder)
{
    // Any file may be a legacy recording: none is left out.
    return {listLegacyFiles(folder.toStdString()), {}};
}

TImportFlow::Outcome TFormImportLegacy::importWith(TImportFlow& flow, const std::string& path)
{
    return flow.importLegacyFile(path);
}
