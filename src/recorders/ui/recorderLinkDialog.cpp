#include "recorders/ui/recorderLinkDialog.h"

#include "model/holterDatabase.h"
#include "platform/errors.h"
#include "platform/ui/userMessages.h"
#include "recorders/recorderKind.h"
#include "recorders/recorderLink.h"

#include <QLabel>

TRecorderLinkDialog::TRecorderLinkDialog(THolterDatabase* database, const char* className, QWidget* parent)
    : THolterDialog(parent), database(database), className(className)
{
}

int TRecorderLinkDialog::exec()
{
    if (!FormShow()) {
        setResult(mrNo);
        return mrNo;
    }
    return THolterDialog::exec();
}

void TRecorderLinkDialog::requireDatabase() const
{
    if (!database)
        throw holter::DialogError(std::string(className) + " : no hay base de datos de estudios");
}

void TRecorderLinkDialog::tellNoLink()
{
    // Told before the dialog shows: over the window it opens from.
    holter::userMessages().showInformation(parentWidget() ? parentWidget() : this,
                                           text("No se definió el tipo de conexión de la grabadora\n"
                                                " (ingresar al menú Configurar -> Origen de la grabación)"));
}

void TRecorderLinkDialog::showLink(QLabel* label)
{
    requireDatabase();
    std::string value = database->getConfig(kRecorderLinkKey);
    if (value.empty()) {
        tellNoLink();
        value = "---";
    }
    label->setText(text("Conexión: ") + QString::fromStdString(value));
}

bool TRecorderLinkDialog::linkOrTold()
{
    requireDatabase();
    // A stored text that no kind claims reaches no recorder either.
    if (*storedRecorderKind(*database)->storedValue() != '\0')
        return true;
    tellNoLink();
    return false;
}
