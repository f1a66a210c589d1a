/*
 * Turns what the opening of a study reports about its files into sentences in the interface's
 * language, and answers two questions over a list of notices. studyFileNoticeText picks a message
 * by the notice's kind. The three kinds that put the recording format right go through
 * formatCorrectedText, which joins a lead sentence from aloneText or agreedText with a sentence on
 * what was done. Messages with a count go through counted, which chooses the plural form and puts
 * the number in; fillIn then fills the "%s" places in order. beatsFileInDoubt and formatInDoubt
 * only scan the notices' kinds and flags.
 */
#include "model/studyFileNotice.h"

#include "model/beatClassification.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <initializer_list>

namespace {

using holter::i18n::fillIn;
using holter::i18n::kDefaultDomain;
using holter::i18n::translateFormat;
using holter::i18n::pluralId;
using holter::i18n::PluralId;

// The type whose label names classes that lost theirs; when getBasicTypeLabel gives null for it,
// each caller below shows "U" instead.
constexpr TBeatType kUnlabelledType = typeU;

// The form of a text with a count ("%i", before any "%s"), the count in.
std::string counted(PluralId id, int n)
{
    // The plural form is chosen with a negative count clamped to 0, yet the text shows n itself: n
    // = 3 picks the form for 3 and gives "3 latidos ...", while n = -2 picks the form for 0 and
    // shows "-2".
    std::string format = holter::i18n::translatePlural(holter::i18n::kDefaultDomain, id,
                                                       static_cast<unsigned long>(n < 0 ? 0 : n));
    // Only the first "%i" is replaced, so a form must carry it once; a form without one is
    // returned as it is. The "%s" places are left for fillIn.
    const size_t at = format.find("%i");
    if (at != std::string::npos)
        format.replace(at, 2, std::to_string(n));
    return format;
}

// A field of the recording format, as the user knows it.
std::string fieldName(StudyFileNotice::FormatField::Name field)
{
    // Resolution breaks to the return below, so it and any value outside the three names give the
    // resolution word, and the function always returns a text.
    switch (field) {
    case StudyFileNotice::FormatField::Channels: return holter::i18n::tr("canales");
    case StudyFileNotice::FormatField::SamplingRate: return holter::i18n::tr("frecuencia de muestreo");
    case StudyFileNotice::FormatField::Resolution: break;
    }
    return holter::i18n::tr("resolución");
}

// A value as a file gave it: a short text, or a word for none.
std::string givenValue(const std::string& text)
{
    // An empty value means the file gave none, so a word for "none" is shown rather than an empty
    // gap.
    if (text.empty())
        return holter::i18n::tr("ninguno");
    // Counted in characters, not bytes, so UTF-8 text is never cut inside a character: a value of
    // 30 characters is fitted to width 21 with "..." added, while one of 20 or fewer is shown
    // whole.
    return holter::text::characterCount(text) > 20 ? holter::text::fitToWidth(text, 21) + "..." : text;
}

// "frecuencia de muestreo: 360 en lugar de 250; ..." for the fields a
// witness gave wrong.
std::string wrongFields(const std::vector<StudyFileNotice::FormatField>& fields)
{
    // Items are joined by "; " with none before the first; an empty list gives "". Each item sets
    // the text the witness held against the number taken from the other two.
    std::string out;
    for (const StudyFileNotice::FormatField& f : fields)
        out += (out.empty() ? "" : "; ")
               + fillIn(translateFormat(kDefaultDomain, "%s: %s en lugar de %s"),
                        {fieldName(f.name), givenValue(f.found), std::to_string(f.taken)});
    return out;
}

// A witness put right where the other two did not agree either: each gave a
// value no processed study is stored with, so the third file's was taken.
std::string aloneText(const StudyFileNotice& n, const std::string& id, const std::string& fields)
{
    // For the three format kinds only; any other kind gives an empty text. Each message names the
    // wrong witness: the index by study number, the other two by file name.
    switch (n.what) {
    case StudyFileNotice::IndexCorrected:
        return fillIn(translateFormat(kDefaultDomain, "El índice de estudios daba al estudio %s un formato de señal "
                                                      "con el que nunca se guarda un estudio procesado (%s)."),
                      {id, fields});
    case StudyFileNotice::StudyFileCorrected:
        return fillIn(translateFormat(kDefaultDomain, "El archivo de estudio \"%s\" daba un formato de señal con el "
                                                      "que nunca se guarda un estudio procesado (%s)."),
                      {n.file, fields});
    case StudyFileNotice::EcgHeaderCorrected:
        return fillIn(translateFormat(kDefaultDomain, "El encabezado de la grabación \"%s\" daba un formato de "
                                                      "señal con el que nunca se guarda un estudio procesado (%s)."),
                      {n.file, fields});
    default:
        break;
    }
    return {};
}

// A witness put right from the other two, which agree.
std::string agreedText(const StudyFileNotice& n, const std::string& id, const std::string& fields)
{
    // The default branch carries the ECG header case, and also any other kind that reaches it.
    // Only the study-file case can report a missing file; the index case always lists fields.
    switch (n.what) {
    case StudyFileNotice::IndexCorrected:
        return fillIn(translateFormat(kDefaultDomain, "El índice de estudios daba al estudio %s otro formato de "
                                                      "señal que su grabación y su archivo de estudio, que "
                                                      "coinciden (%s)."),
                      {id, fields});
    // Checked in this order: a missing file first, then an unreadable one (no fields given), then
    // a readable file with a wrong format.
    case StudyFileNotice::StudyFileCorrected:
        return n.missing ? fillIn(translateFormat(kDefaultDomain, "Faltaba el archivo de estudio \"%s\"."), {n.file})
               : n.format.empty()
                   ? fillIn(translateFormat(kDefaultDomain, "El archivo de estudio \"%s\" no se podía leer."), {n.file})
                   : fillIn(translateFormat(kDefaultDomain, "El archivo de estudio \"%s\" daba otro formato de señal "
                                                            "que la grabación y el índice de estudios, que coinciden "
                                                            "(%s)."),
                            {n.file, fields});
    default:
        return n.format.empty()
                   ? fillIn(translateFormat(kDefaultDomain, "El encabezado de la grabación \"%s\" no se podía leer."),
                            {n.file})
                   : fillIn(translateFormat(kDefaultDomain, "El encabezado de la grabación \"%s\" daba otro formato "
                                                            "de señal que el archivo de estudio y el índice de "
                                                            "estudios, que coinciden (%s)."),
                            {n.file, fields});
    }
}

// Builds the whole text for IndexCorrected, StudyFileCorrected and EcgHeaderCorrected notices;
// studyFileNoticeText calls it for those three kinds only.
std::string formatCorrectedText(const StudyFileNotice& n)
{
    const std::string id = std::to_string(n.studyId);
    const std::string fields = wrongFields(n.format);
    // The "alone" lead is used only when the witness was there and gave fields: a missing or
    // unreadable witness gave no value to call one a processed study is never stored with, so it
    // gets agreedText's missing or unreadable sentence even when alone is set.
    const std::string text =
        n.alone && !n.missing && !n.format.empty() ? aloneText(n, id, fields) : agreedText(n, id, fields);
    // Doubt about the format overrides corrected and copy: no file was written, so the ending says
    // so whatever those fields hold.
    if (n.formatInDoubt)
        return text + " "
               + holter::i18n::tr("No se cambió ningún archivo: los latidos y las clases guardados tampoco "
                                  "corresponden al formato de los otros dos, así que no se sabe cuál es el verdadero. "
                                  "Los latidos se pueden ver pero no corregir hasta que se recupere el estudio de una "
                                  "copia de seguridad o de un archivo de estudio, o el servicio técnico revise el "
                                  "formato de señal de los tres archivos.");
    // Three endings each for the alone and agreed cases: writing failed (corrected false),
    // rewritten with no copy kept (copy empty), or corrected with the copy's path given.
    if (n.alone) {
        if (!n.corrected)
            return text + " "
                   + holter::i18n::tr("No se pudo corregir; se usó el formato del único archivo que daba uno posible.");
        if (n.copy.empty())
            return text + " " + holter::i18n::tr("Se escribió de nuevo con el formato del único archivo que daba uno "
                                                 "posible.");
        return text + " "
               + fillIn(translateFormat(kDefaultDomain, "Se corrigió con el formato del único archivo que daba uno "
                                                        "posible y se guardó una copia en \"%s\"."),
                        {n.copy});
    }
    if (!n.corrected)
        return text + " " + holter::i18n::tr("No se pudo corregir; se usó el formato en que coinciden los otros dos.");
    if (n.copy.empty())
        return text + " " + holter::i18n::tr("Se escribió de nuevo a partir de los otros dos.");
    return text + " "
           + fillIn(translateFormat(kDefaultDomain,
                                    "Se corrigió a partir de los otros dos y se guardó una copia en \"%s\"."),
                    {n.copy});
}

} // namespace

// Lists each field no two witnesses agree on, with the header's, study file's and index's value;
// each goes through givenValue, so a witness that gave none shows the "none" word. An empty list
// leaves the "%s" after "no coinciden en" empty.
std::string formatDisagreementText(int studyId, const std::vector<FormatDisagreement>& fields)
{
    std::string list;
    for (const FormatDisagreement& f : fields)
        list += (list.empty() ? "" : "; ")
                + fillIn(translateFormat(kDefaultDomain, "%s (grabación: %s, archivo de estudio: %s, índice: %s)"),
                         {fieldName(f.field), givenValue(f.header), givenValue(f.studyFile), givenValue(f.index)});
    return fillIn(translateFormat(kDefaultDomain, "No se sabe el formato de señal del estudio %s: su grabación, su "
                                                  "archivo de estudio y el índice de estudios no coinciden en %s. El "
                                                  "estudio no se abrió y no se cambió ningún archivo."),
                  {std::to_string(studyId), list});
}

// A lead sentence, then for each file what may still hold the edit and where its copy is, then a
// sentence that the rest is as before, then where the damaged journal's copy is when one was kept.
std::string partlyUndoneEditText(const PartlyUndoneEdit& edit)
{
    std::string text = fillIn(translateFormat(kDefaultDomain, "La última corrección del estudio %s se interrumpió "
                                                              "antes de guardarse entera y solo se pudo deshacer en "
                                                              "parte: el registro que guardaba cómo estaba el estudio "
                                                              "antes de ella está dañado."),
                              {std::to_string(edit.studyId)});
    for (const PartlyUndoneEdit::File& f : edit.files) {
        text += " ";
        // whole wins over beats: a file replaced whole may be entirely as after the edit.
        // Otherwise beats < 0 means the count is not known, and any other value, 0 included, is
        // shown through the counted plural form.
        if (f.whole)
            text += fillIn(translateFormat(kDefaultDomain,
                                           "El archivo \"%s\" puede haber quedado como después de la corrección."),
                           {f.file});
        else if (f.beats < 0)
            text += fillIn(translateFormat(kDefaultDomain, "No se sabe cuántos latidos del archivo \"%s\" quedaron "
                                                           "como después de la corrección."),
                           {f.file});
        else
            text += fillIn(counted(pluralId("%i latido del archivo \"%s\" puede haber quedado como después de la "
                                            "corrección.",
                                            "%i latidos del archivo \"%s\" pueden haber quedado como después de la "
                                            "corrección."),
                                   f.beats),
                           {f.file});
        // A copy sentence is added only for files whose copy could be kept; others get none.
        if (!f.copy.empty())
            text += " " + fillIn(translateFormat(kDefaultDomain, "Se guardó una copia del archivo, tal como estaba, "
                                                                 "en \"%s\"."),
                                 {f.copy});
    }
    text += " " + holter::i18n::tr("Lo demás del estudio está como antes de ella.");
    if (!edit.journalCopy.empty())
        text += " " + fillIn(translateFormat(kDefaultDomain, "Se guardó una copia del registro dañado en \"%s\"."),
                             {edit.journalCopy});
    return text;
}

std::string studyFileNoticeText(const StudyFileNotice& n)
{
    // Each kind fills its own fields into its message. Damaged, and any value outside the listed
    // kinds, falls through to the generic text after the switch.
    switch (n.what) {
    // With beats == 0 the rebuild changed no beat's class, so a message without a count is used;
    // otherwise the counted form says how many beats had their class rebuilt.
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
        // Added only when some classes lost their label; they carry the label of kUnlabelledType.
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
    // Counted by n.beats, the beats written as deleted; the copy holds the file as it was.
    case StudyFileNotice::BeatsRewritten:
        return fillIn(counted(pluralId("%i latido del archivo \"%s\" tenía un número de clase no válido y quedó "
                                       "marcado como eliminado; se guardó una copia del archivo en \"%s\".",
                                       "%i latidos del archivo \"%s\" tenían un número de clase no válido y "
                                       "quedaron marcados como eliminados; se guardó una copia del archivo en "
                                       "\"%s\"."),
                              n.beats),
                      {n.file, n.copy});
    // n.beats is how many beats were read; the message says the file was left as it was.
    case StudyFileNotice::BeatsSizeDamaged:
        return fillIn(counted(pluralId("El tamaño del archivo \"%s\" no corresponde a los latidos de esta grabación: "
                                       "se leyó %i latido y el archivo quedó como estaba.",
                                       "El tamaño del archivo \"%s\" no corresponde a los latidos de esta grabación: "
                                       "se leyeron %i latidos y el archivo quedó como estaba."),
                              n.beats),
                      {n.file});
    // n.beats is the number of beats past the end of the recording, which show no signal.
    case StudyFileNotice::RecordingCut:
        return fillIn(counted(pluralId("El archivo \"%s\" está incompleto: la grabación termina antes de %i latido "
                                       "del estudio, que no muestra señal.",
                                       "El archivo \"%s\" está incompleto: la grabación termina antes de %i latidos "
                                       "del estudio, que no muestran señal."),
                              n.beats),
                      {n.file});
    case StudyFileNotice::IndexCorrected:
    case StudyFileNotice::StudyFileCorrected:
    case StudyFileNotice::EcgHeaderCorrected:
        return formatCorrectedText(n);
    case StudyFileNotice::EventsFileMissing:
        return fillIn(translateFormat(kDefaultDomain, "Faltaba el archivo \"%s\", que guarda los eventos del "
                                                      "estudio: el estudio se abrió sin eventos y el archivo se "
                                                      "creó de nuevo, vacío."),
                      {n.file});
    // The count is n.beats, the beats that lost their label, and the label is that of
    // kUnlabelledType, or "U" when it has none.
    case StudyFileNotice::ClassFileMissing: {
        const char* label = TBeatClassification::getBasicTypeLabel(kUnlabelledType);
        return fillIn(counted(pluralId("Faltaba el archivo \"%s\", que guarda las clases de los latidos: se rehízo "
                                       "a partir del archivo de latidos y %i latido perdió su etiqueta (quedó en una "
                                       "clase con la etiqueta \"%s\").",
                                       "Faltaba el archivo \"%s\", que guarda las clases de los latidos: se rehízo "
                                       "a partir del archivo de latidos y %i latidos perdieron su etiqueta (quedaron "
                                       "en clases con la etiqueta \"%s\")."),
                              n.beats),
                      {n.file, label ? label : "U"});
    }
    case StudyFileNotice::ReportFileMissing:
        return fillIn(translateFormat(kDefaultDomain, "Faltaba el archivo \"%s\", que guarda los datos y las "
                                                      "opciones del informe: se creó de nuevo con las opciones "
                                                      "predeterminadas y sin los datos que guardaba."),
                      {n.file});
    // Both the damaged file and its copy are named.
    case StudyFileNotice::RemovedPausesDamaged:
        return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: su lista de pausas quitadas tenía valores que no son "
                                 "tiempos de la grabación. Se conservaron sólo los tiempos válidos y se guardó una "
                                 "copia en \"%s\"."),
                      {n.file, n.copy});
    // n.file is the study file; the message says the old beats and classes were kept in files
    // ending ".bad".
    case StudyFileNotice::StateInDoubt:
        return fillIn(translateFormat(kDefaultDomain, "El índice de estudios y el archivo de estudio \"%s\" no "
                                                      "coinciden en si el estudio %s está procesado: se abrió para "
                                                      "procesarlo de nuevo y sus latidos y clases anteriores se "
                                                      "guardaron aparte, con el nombre de sus archivos terminado en "
                                                      "\".bad\"."),
                      {n.file, std::to_string(n.studyId)});
    // Needs n.studyId, n.file and n.copy: the copy is made before the study is opened for
    // processing again.
    case StudyFileNotice::ProcessingKeptAside:
        return fillIn(translateFormat(kDefaultDomain, "El estudio %s está guardado como adquirido, sin procesar, "
                                                      "pero su archivo \"%s\" guardaba latidos o clases de un "
                                                      "procesamiento: se guardó una copia en \"%s\" antes de "
                                                      "abrirlo para procesarlo de nuevo."),
                      {std::to_string(n.studyId), n.file, n.copy});
    // Kept and Undone differ only in the outcome: the index held the save whole and it was kept,
    // or it was rolled back.
    case StudyFileNotice::RecordSaveKept:
        return fillIn(translateFormat(kDefaultDomain, "El último cambio de los datos del estudio %s (su estado, "
                                                      "conclusiones, datos, ganancia o nombres de las derivaciones) "
                                                      "se interrumpió cuando terminaba de guardarse; ya estaba "
                                                      "guardado entero y se conservó."),
                      {std::to_string(n.studyId)});
    case StudyFileNotice::RecordSaveUndone:
        return fillIn(translateFormat(kDefaultDomain, "El último cambio de los datos del estudio %s (su estado, "
                                                      "conclusiones, datos, ganancia o nombres de las derivaciones) "
                                                      "se interrumpió antes de guardarse entero (el programa o el "
                                                      "equipo se detuvo mientras lo guardaba) y se deshizo: el "
                                                      "estudio está como antes de él."),
                      {std::to_string(n.studyId)});
    // n.copy is where the unused journal was set aside; no file of the study changed.
    case StudyFileNotice::RecordJournalSetAside:
        return fillIn(translateFormat(kDefaultDomain, "Junto al estudio %s había un registro de un cambio de sus "
                                                      "datos que no se terminó de guardar, pero el registro está "
                                                      "dañado o no es de este estudio: no se usó, los archivos del "
                                                      "estudio quedaron como estaban y el registro se guardó aparte "
                                                      "en \"%s\"."),
                      {std::to_string(n.studyId), n.copy});
    case StudyFileNotice::ReprocessWaiting:
        return fillIn(translateFormat(kDefaultDomain, "El procesamiento anterior del estudio %s se eliminó, como se "
                                                      "pidió al reprocesarlo, y el estudio está a la espera de ser "
                                                      "procesado de nuevo."),
                      {std::to_string(n.studyId)});
    case StudyFileNotice::Damaged:
        break;
    }
    // The generic damaged-file text: without a copy only the valid part was read; with one, its
    // path is given too.
    if (n.copy.empty())
        return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: se leyó sólo su parte válida."), {n.file});
    return fillIn(translateFormat(kDefaultDomain, "El archivo \"%s\" está dañado: se leyó su parte válida y se guardó una copia en \"%s\"."),
                  {n.file, n.copy});
}

bool beatsFileInDoubt(const std::vector<StudyFileNotice>& notices)
{
    // told gives whether any notice has one of the given kinds; an empty notice list gives false.
    auto told = [&](std::initializer_list<StudyFileNotice::What> kinds) {
        return std::any_of(notices.begin(), notices.end(), [&](const StudyFileNotice& n) {
            return std::find(kinds.begin(), kinds.end(), n.what) != kinds.end();
        });
    };
    using W = StudyFileNotice;
    // True for a format in doubt, for any BeatsSizeDamaged notice, or for a format correction
    // together with a class rebuild or beats rewrite. These last two may come from different
    // notices: {IndexCorrected, ClassesRebuilt} gives true, while IndexCorrected alone or
    // ClassesRebuilt alone gives false.
    return formatInDoubt(notices) || told({W::BeatsSizeDamaged})
           || (told({W::IndexCorrected, W::StudyFileCorrected, W::EcgHeaderCorrected})
               && told({W::ClassesRebuilt, W::BeatsRewritten}));
}

bool formatInDoubt(const std::vector<StudyFileNotice>& notices)
{
    // True as soon as one notice has formatInDoubt set; an empty list gives false.
    return std::any_of(notices.begin(), notices.end(), [](const StudyFileNotice& n) { return n.formatInDoubt; });
}
