#include "views/studyClose.h"

#include "model/holterStudy.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"

namespace holter {

std::string studyNamed(THolterStudy& study)
{
    return i18n::tr("N°") + " " + std::to_string(study.id) + " (" + study.properties["patient/name"] + " "
           + study.properties["patient/surname"] + ")";
}

std::optional<std::string> storeBeforeClose(THolterStudy& study)
{
    try {
        storeHeldEdits(study);
        return std::nullopt;
    } catch (const FileError& e) {
        return i18n::fillIn(
            i18n::translateFormat(i18n::kDefaultDomain,
                                  "Las correcciones del estudio %s no quedaron guardadas: %s.\n¿Desea intentar "
                                  "guardarlas de nuevo? Sí: intentar de nuevo (libere antes espacio en el disco). "
                                  "No: cerrar el estudio sin ellas, que se perderán. Cancelar: dejar el estudio "
                                  "abierto."),
            {studyNamed(study), causeText(e)});
    }
}

} // namespace holter
