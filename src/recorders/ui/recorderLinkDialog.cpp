#include "recorders/ui/recorderLinkDialog.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/userMessages.h"
#include "recorders/recorderLink.h"

#include <QLabel>

TRecorderLinkDialog::TRecorderLinkDialog(THolterDatabase* database, const char* className, QWidget* parent)
    : THolterDialog(parent), database(database), className(className)
{
}

int TRecorderLinkDialog::exec()
{
    FormShow();
    return THolterDialog::exec();
}

void TRecorderLinkDialog::requireDatabase() const
{
    if (!database)
        throw holter::DialogError(std::string(className) + " : no hay base de datos de estudios");
}

void TRecorderLinkDialog::showLink(QLabel* label)
{
    requireDatabase();
    std::string value = database->getConfig(kRecorderLinkKey);
    if (value.empty()) {
        holter::userMessages().showInformation(
            this, text("No se definió el tipo de conexión de la grabadora\n"
                       " (ingresar al menú Configurar -> Origen de la grabación)"));
        value = "---";
    }
    label->setText(text("Conexión: ") + QString::fromStdString(value));
}
