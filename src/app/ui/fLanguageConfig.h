#pragma once
// The language of the user interface and that of the report, chosen among
// the languages that have catalogs; stored as "language/application" and
// "language/report" and taken at the next start or report.
#include "app/languageChoices.h"
#include "platform/ui/holterDialog.h"

#include <filesystem>

class QComboBox;
class QPushButton;
class THolterDatabase;

class TFormLanguageConfig : public THolterDialog {
    Q_OBJECT
public:
    // The lists are built once, from the catalogs under localeDir. The
    // database, which holds the choices, is not owned.
    TFormLanguageConfig(THolterDatabase* database, const std::filesystem::path& localeDir, QWidget* parent = nullptr);

    int exec() override;

    holter::LanguageChoices appLanguages;
    holter::LanguageChoices reportLanguages;

    QComboBox* cbAppLanguage;
    QComboBox* cbReportLanguage;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    void FormShow();
    void btOKClick();
    void btCancelClick();
    THolterDatabase* database;
};
