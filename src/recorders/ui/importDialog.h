#pragma once
// What the two import dialogs share: a folder chosen with "Buscar archivos
// en...", kept in the settings, a list of its files with patient and date,
// and "Importar" on the selected row. The dialog stays open after an import,
// so that several files can be imported one after the other.
#include "platform/ui/holterDialog.h"
#include "recorders/importFlow.h"
#include "recorders/importListing.h"

#include <QString>

#include <set>
#include <vector>

class IAcquireDialog;
class IProcessingDialogs;
class QLabel;
class QPushButton;
class QTreeWidget;
class THolterDatabase;

namespace holter {
class Settings;
}

class TImportDialog : public THolterDialog, private IImportPrompts {
    Q_OBJECT
public:
    // The texts of one import: its caption, the folder picker's title and
    // the settings group of its "LastLocation".
    struct Texts {
        const char* caption;
        const char* browseTitle;
        const char* settingsGroup;
    };

    // Database, settings, acquisition and processing dialogs are not owned;
    // the settings may be null (the home folder is then the start). The
    // database is null when the workstation could not make one: an import
    // then throws DialogError.
    TImportDialog(const Texts& texts, THolterDatabase* database, holter::Settings* settings, IAcquireDialog* acquire,
                  IProcessingDialogs* processing, QWidget* parent = nullptr);

    // Lists the last folder, then runs modally.
    int exec() override;

    void fillFileList(const QString& folder);
    // The file named by the folder and the selected row; nothing without one.
    void btImportClick();
    void btSearchClick();
    void btCloseClick();
    // "LastLocation", the home folder when unset.
    QString lastLocation() const;

    // Controls, read and driven by tests.
    QPushButton* btSearch;
    QLabel* labelImportDir;
    QTreeWidget* fileList;
    QPushButton* btImport;
    QPushButton* btClose;
    // How many files of the folder are no recordings, named on its tip;
    // hidden when there are none.
    QLabel* labelLeftOut;

    // The outcome of the last import, for tests.
    TImportFlow::Outcome lastOutcome = TImportFlow::Failed;

protected:
    virtual ImportFolderListing listFolder(const QString& folder) = 0;
    virtual TImportFlow::Outcome importWith(TImportFlow& flow, const std::string& path) = 0;

private:
    void FormShow();
    void showFolder(const QString& folder);
    void importFile(const QString& path);
    // The last import's end, told with the number of the study it stored.
    void tellStored(const std::set<int>& before);

    // IImportPrompts
    void showMessage(const std::string& text) override;
    bool confirm(const std::string& text) override;

    Texts texts;
    THolterDatabase* database;
    holter::Settings* settings;
    IAcquireDialog* acquire;
    IProcessingDialogs* processing;
};
