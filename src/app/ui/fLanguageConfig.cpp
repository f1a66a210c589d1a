#include "app/ui/fLanguageConfig.h"

#include "model/holterDatabase.h"
#include "platform/i18n.h"
#include "platform/ui/formHelpers.h"

#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QPushButton>

TFormLanguageConfig::TFormLanguageConfig(THolterDatabase* database, const std::filesystem::path& localeDir,
                                         QWidget* parent)
    : THolterDialog(parent), database(database)
{
    setObjectName(QStringLiteral("FormLanguageConfig"));
    setWindowTitle(text("Lenguaje"));
    setFixedSize(330, 236);

    appLanguages = holter::languageChoices(localeDir, holter::i18n::kDefaultDomain);
    reportLanguages = holter::languageChoices(localeDir, holter::i18n::kReportDomain);
    auto box = [this](const holter::LanguageChoices& choices, int y) {
        auto* combo = new QComboBox(this);
        for (const QString& name : choices.names)
            combo->addItem(name);
        combo->setGeometry(12, y, 306, 24);
        return combo;
    };
    holter::addLabel(this, text("Lenguaje de la aplicación"), 12, 8, 306, 16);
    cbAppLanguage = box(appLanguages, 26);
    holter::addLabel(this, text("NOTA: Debe reiniciar la aplicación para que cambie el lenguaje."), 12, 54, 306, 32)
        ->setWordWrap(true);
    holter::addLabel(this, text("Lenguaje del informe"), 12, 96, 306, 16);
    cbReportLanguage = box(reportLanguages, 114);
    holter::addLabel(this, text("NOTA: Debe regenerar el informe para que cambie el lenguaje."), 12, 142, 306, 32)
        ->setWordWrap(true);

    btOK = new QPushButton(text("Aceptar"), this);
    btOK->setGeometry(150, 196, 80, 28);
    btOK->setDefault(true);
    btCancel = new QPushButton(text("Cancelar"), this);
    btCancel->setGeometry(238, 196, 80, 28);
    btCancel->setAutoDefault(false);
    connectGuarded(btOK, &QPushButton::clicked, &TFormLanguageConfig::btOKClick);
    connectGuarded(btCancel, &QPushButton::clicked, &TFormLanguageConfig::btCancelClick);
}

int TFormLanguageConfig::exec()
{
    holter::guarded(guard(), [this] { FormShow(); });
    return THolterDialog::exec();
}

void TFormLanguageConfig::FormShow()
{
    cbAppLanguage->setCurrentIndex(appLanguages.indexOf(database->getConfig("language/application")));
    cbReportLanguage->setCurrentIndex(reportLanguages.indexOf(database->getConfig("language/report")));
}

void TFormLanguageConfig::btOKClick()
{
    const int app = std::max(0, cbAppLanguage->currentIndex());
    const int report = std::max(0, cbReportLanguage->currentIndex());
    database->setConfig("language/application", appLanguages.codes[app]);
    database->setConfig("language/report", reportLanguages.codes[report]);
    done(mrOk);
}

void TFormLanguageConfig::btCancelClick()
{
    done(mrCancel);
}
