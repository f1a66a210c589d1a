#include "model/studyFileNotice.h"

#include "model/beatClassification.h"
#include "platform/i18n.h"

namespace {

using holter::i18n::fillIn;
using holter::i18n::kDefaultDomain;
using holter::i18n::translateFormat;
using holter::i18n::pluralId;
using holter::i18n::PluralId;

constexpr TBeatType kUnlabelledType = typeU;

// The form of a text with a count ("%i", before any "%s"), the count in.
std::string counted(PluralId id, int n)
{
    std::string format = holter::i18n::translatePlural(holter::i18n::kDefaultDomain, id,
                                                       static_cast<unsigned long>(n < 0 ? 0 : n));
    const size_t at = format.find("%i");
    if (at != std::string::npos)
        format.replace(at, 2, std::to_string(n));
    return format;
}

} // namespace

std::string studyFileNoticeText(const StudyFileNotice& n)
{
    switch (n.what) {
    case StudyFileNotice::ClassesRebuilt: {
        std::string text =
            n.beats == 0
                ? fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: se guardó una copia en \"%s\" "
                                                         "y se rehízo a partir del archivo de latidos; ningún latido "
                                                         "cambió de clase."),
                         {n.file, n.copy})
                : fillIn(counted(pluralId("El archivo \"%s\" está dañado: se guardó una copia en \"%s\" y la clase "
                                          "de %i latido se rehízo a partir del archivo de latidos; ningún latido "
                                          "perdió su clase.",
                                          "El archivo \"%s\" está dañado: se guardó una copia en \"%s\" y las "
                                          "clases de %i latidos se rehicieron a partir del archivo de latidos; ningún "
                                          "latido perdió su clase."),
                                 n.beats),
                         {n.file, n.copy});
        if (n.classes > 0) {
            const char* label = TBeatClassification::getBasicTypeLabel(kUnlabelledType);
            text += " "
                    + fillIn(counted(pluralId("%i clase cuya etiqueta se perdió quedó con la etiqueta \"%s\".",
                                              "%i clases cuya etiqueta se perdió quedaron con la etiqueta \"%s\"."),
                                     n.classes),
                             {label ? label : "U"});
        }
        return text;
    }
    case StudyFileNotice::BeatsRewritten:
        return fillIn(counted(pluralId("%i latido del archivo \"%s\" tenía un número de clase no válido y quedó "
                                       "marcado como eliminado; se guardó una copia del archivo en \"%s\".",
                                       "%i latidos del archivo \"%s\" tenían un número de clase no válido y "
                                       "quedaron marcados como eliminados; se guardó una copia del archivo en "
                                       "\"%s\"."),
                              n.beats),
                      {n.file, n.copy});
    case StudyFileNotice::BeatsSizeDamaged:
        return fillIn(counted(pluralId("El tamaño del archivo \"%s\" no corresponde a los latidos de esta grabación: "
                                       "se leyó %i latido y el archivo quedó como estaba.",
                                       "El tamaño del archivo \"%s\" no corresponde a los latidos de esta grabación: "
                                       "se leyeron %i latidos y el archivo quedó como estaba."),
                              n.beats),
                      {n.file});
    case StudyFileNotice::RecordingCut:
        return fillIn(counted(pluralId("El archivo \"%s\" está incompleto: la grabación termina antes de %i latido "
                                       "del estudio, que no muestra señal.",
                                       "El archivo \"%s\" está incompleto: la grabación termina antes de %i latidos "
                                       "del estudio, que no muestran señal."),
                              n.beats),
                      {n.file});
    case StudyFileNotice::IndexCorrected:
        if (n.copy.empty())
            return fillIn(translateFormat(kDefaultDomain, "El índice de estudios daba al estudio %s otro formato de "
                                                          "señal (canales, frecuencia de muestreo o resolución) que "
                                                          "su grabación; se tomó el de ella."),
                          {std::to_string(n.studyId)});
        return fillIn(translateFormat(kDefaultDomain, "El índice de estudios daba al estudio %s otro formato de señal (canales, frecuencia "
                                 "de muestreo o resolución) que su grabación; se corrigió a partir de ella y se guardó "
                                 "una copia del índice en \"%s\"."),
                      {std::to_string(n.studyId), n.copy});
    case StudyFileNotice::RemovedPausesDamaged:
        return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: su lista de pausas quitadas tenía valores que no son "
                                 "tiempos de la grabación. Se conservaron sólo los tiempos válidos y se guardó una "
                                 "copia en \"%s\"."),
                      {n.file, n.copy});
    case StudyFileNotice::Damaged:
        break;
    }
    if (n.copy.empty())
        return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: se leyó sólo su parte válida."), {n.file});
    return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: se leyó su parte válida y se guardó una copia en \"%s\"."),
                  {n.file, n.copy});
}
