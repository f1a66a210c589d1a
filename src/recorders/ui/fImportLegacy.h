#pragma once
// The import of legacy recordings: lists every file of a folder with the
// patient and date its header holds, and turns the chosen one into a new
// study.
#include "recorders/ui/importDialog.h"

class TFormImportLegacy : public TImportDialog {
    Q_OBJECT
public:
    TFormImportLegacy(THolterDatabase* database, holter::Settings* settings, IAcquireDialog* acquire,
                      IProcessingDialogs* processing, QWidget* parent = nullptr);

    // The folder label under this dialog's own name.
    QLabel* const labelMirovantaDir;

protected:
    ImportFolderListing listFolder(const QString& folder) override;
    TImportFlow::Outcome importWith(TImportFlow& flow, const std::string& path) override;
};
