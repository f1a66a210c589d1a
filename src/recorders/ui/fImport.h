#pragma once
// The import of recording files of the system's own format: lists the files
// of a folder whose header is a recording's and turns the chosen one into a
// new study.
#include "recorders/ui/importDialog.h"

class TFormImport : public TImportDialog {
    Q_OBJECT
public:
    TFormImport(THolterDatabase* database, holter::Settings* settings, IAcquireDialog* acquire,
                IProcessingDialogs* processing, QWidget* parent = nullptr);

protected:
    ImportFolderListing listFolder(const QString& folder) override;
    TImportFlow::Outcome importWith(TImportFlow& flow, const std::string& path) override;
};
