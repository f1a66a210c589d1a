/*
 * Turns the exceptions of the file, archive and study-edit layers into messages in the user's
 * language, and builds the translated notices shown after studies or files are recovered.
 * errorText chooses by exception type: study-edit errors pass through, archive errors have their
 * fixed texts mapped to translated ones, and file errors join a translated fixed text, the path
 * and a reason taken from the error number. Every %s format is filled by fill, one %s per value in
 * order. causeText lowers the first letter so the message can follow other words.
 */
#include "platform/errorText.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace holter {

namespace {

// Fills the "%s" of a translated format in turn; the format has been
// checked to hold exactly as many.
std::string fill(const char* msgid, std::initializer_list<std::string> values)
{
    std::string format = i18n::translateFormat(i18n::kDefaultDomain, msgid);
    std::string out;
    size_t from = 0;
    for (const std::string& value : values) {
        // Each value takes the next %s in the format, searched from just after the previous one,
        // so a value that itself holds %s is never filled; "%s: %s" with {"a", "b"} gives "a: b".
        const size_t at = format.find("%s", from);
        if (at == std::string::npos)
            break;
        out += format.substr(from, at - from) + value;
        from = at + 2;
    }
    return out + format.substr(from);
}

} // namespace

bool isDiskFull(int errorNumber) noexcept
{
    // A full disk and an exhausted quota both count as no space left.
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

std::string systemReasonText(int errorNumber)
{
    switch (errorNumber) {
    // Zero means the system gave no error number.
    case 0: return i18n::tr("el sistema no informó la causa");
    // Codes that a user could not tell apart share one text.
    case EACCES:
    case EPERM: return i18n::tr("permiso denegado");
    case ENOSPC:
    case EDQUOT: return i18n::tr("no queda espacio en el disco");
    case EROFS: return i18n::tr("el disco es de solo lectura");
    case ENOENT:
    case ENOTDIR: return i18n::tr("el archivo o la carpeta no existe");
    case EISDIR: return i18n::tr("el nombre es el de una carpeta");
    case ENAMETOOLONG: return i18n::tr("el nombre del archivo es demasiado largo");
    case EFBIG: return i18n::tr("el archivo supera el tamaño que admite el disco");
    case EIO: return i18n::tr("error de entrada/salida del disco");
    default:
        // Rare reasons keep the system's own words.
        return std::strerror(errorNumber);
    }
}

namespace {

// The fixed texts of the file layer, with the file they name when known.
struct FileWords {
    const char* raw;
    const char* bare;
    const char* named;
};
// raw is the exception's English text, matched exactly; bare is shown when no path is known and
// named when one is.
constexpr FileWords kFileWords[] = {
    {"error opening file", i18n::textId("No se pudo abrir el archivo"),
     i18n::textId("No se pudo abrir el archivo \"%s\"")},
    {"error creating file", i18n::textId("No se pudo crear el archivo"),
     i18n::textId("No se pudo crear el archivo \"%s\"")},
    {"error writing file", i18n::textId("No se pudo escribir el archivo"),
     i18n::textId("No se pudo escribir el archivo \"%s\"")},
    {"error reading file", i18n::textId("No se pudo leer el archivo"),
     i18n::textId("No se pudo leer el archivo \"%s\"")},
    {"error locking file", i18n::textId("No se pudo bloquear el archivo"),
     i18n::textId("No se pudo bloquear el archivo \"%s\"")},
    // A file put in another's place: the place is named.
    {"error moving file", i18n::textId("No se pudo mover el archivo"), i18n::textId("No se pudo mover el archivo a \"%s\"")},
    {"error opening folder", i18n::textId("No se pudo abrir la carpeta"),
     i18n::textId("No se pudo abrir la carpeta \"%s\"")},
    {"error reading folder", i18n::textId("No se pudo leer la carpeta"),
     i18n::textId("No se pudo leer la carpeta \"%s\"")},
    {"error locking folder", i18n::textId("No se pudo bloquear la carpeta"),
     i18n::textId("No se pudo bloquear la carpeta \"%s\"")},
};

const FileWords* fileWordsOf(const std::string& text)
{
    for (const FileWords& words : kFileWords)
        if (text == words.raw)
            return &words;
    return nullptr;
}

// The fixed texts of the file and archive layers, in the user's words.
std::string userWords(const std::string& text)
{
    if (const FileWords* words = fileWordsOf(text))
        return i18n::tr(words->bare);
    // Archive texts are tried only after the file texts, again by exact, case-sensitive match; any
    // other text comes back unchanged.
    static const std::pair<const char*, const char*> words[] = {
        {"Cannot create zip file", i18n::textId("No se pudo crear el archivo zip")},
        {"Cannot write zip file", i18n::textId("No se pudo escribir el archivo zip")},
        {"Cannot open zip file", i18n::textId("No se pudo abrir el archivo zip")},
        {"Cannot read zip file", i18n::textId("No se pudo leer el archivo zip")},
        {"Zip file corrupted", i18n::textId("El archivo zip está dañado")},
        {"Zip file entry too large", i18n::textId("El archivo zip guarda un archivo demasiado grande")},
    };
    for (const auto& [raw, id] : words)
        if (text == raw)
            return i18n::tr(id);
    return text;
}

} // namespace

std::string errorText(const std::exception& error)
{
    if (dynamic_cast<const StudyEditError*>(&error))
        return error.what();  // already in the user's words, its cause included
    const auto* file = dynamic_cast<const FileError*>(&error);
    // Neither a study-edit nor a file error: archive texts are translated, and any other
    // exception's text is shown as it is.
    if (!file)
        return dynamic_cast<const ArchiveError*>(&error) ? userWords(error.what()) : std::string(error.what());
    // Error number 0 adds no reason at all, so the case-0 text of systemReasonText is not used
    // here.
    const std::string reason = file->errorNumber == 0 ? std::string() : systemReasonText(file->errorNumber);
    // "Could not write the file" names the file itself: the word once.
    if (const FileWords* words = fileWordsOf(file->what()); words && !file->path.empty()) {
        // With a known fixed text and a path, the path goes inside the sentence, and the reason,
        // when there is one, follows after a colon.
        const std::string named = fill(words->named, {file->path});
        return reason.empty() ? named : fill(i18n::textId("%s: %s"), {named, reason});
    }
    // Otherwise the fixed text stands alone and the path, when known, follows in parentheses; one
    // of four formats covers each mix of path and reason being present or absent.
    const std::string what = userWords(file->what());
    if (reason.empty())
        return file->path.empty() ? what : fill(i18n::textId("%s (archivo \"%s\")"), {what, file->path});
    if (file->path.empty())
        return fill(i18n::textId("%s: %s"), {what, reason});
    return fill(i18n::textId("%s (archivo \"%s\"): %s"), {what, file->path, reason});
}

std::string causeText(const std::exception& error)
{
    QString text = QString::fromStdString(errorText(error));
    // Only a capital followed by a non-capital is lowered, so a message that opens with an
    // all-capital word keeps it, and the result can then follow other words in a sentence.
    if (text.size() > 1 && text[0].isUpper() && !text[1].isUpper())
        text[0] = text[0].toLower();
    return text.toStdString();
}

std::string interruptedEditText(int studyId, bool kept)
{
    // kept tells whether the interrupted edit had already been saved whole and stayed, or was
    // undone.
    if (kept)
        return fill(i18n::textId("La última corrección del estudio %s se interrumpió cuando terminaba de guardarse; "
                                 "ya estaba guardada entera y se conservó."),
                    {std::to_string(studyId)});
    return fill(i18n::textId("La última corrección del estudio %s se interrumpió antes de guardarse entera (el "
                             "programa o el equipo se detuvo mientras la guardaba) y se deshizo: el estudio está "
                             "como antes de ella."),
                {std::to_string(studyId)});
}

std::string movedUnindexedText(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& moved)
{
    std::string files;
    // Only file names are listed, one per line, and the folder is named once in the format.
    for (const std::filesystem::path& path : moved)
        files += (files.empty() ? "" : "\n") + path.filename().string();
    return fill(i18n::textId("Estos archivos de estudios no figuraban en el índice de la base de datos y se "
                             "movieron a la carpeta \"%s\":\n%s"),
                {folder.string(), files});
}

std::string unknownStudyStateText(int studyId)
{
    return fill(i18n::textId("No se pudo leer el estado del estudio %s: se abre como estudio adquirido, para "
                             "procesarlo de nuevo. Sus archivos de latidos y de clases anteriores quedan guardados "
                             "aparte, con la extensión \".bad\"."),
                {std::to_string(studyId)});
}

std::string partialRecordingText(const std::string& study, const std::filesystem::path& file)
{
    return fill(i18n::textId("La adquisición del estudio %s quedó incompleta. Su grabación parcial se guardó en "
                             "\"%s\". Para usarla, impórtela de nuevo desde esa carpeta con Archivo > Importar > "
                             "Grabaciones de Mirovanta Holter 3."),
                {study, file.string()});
}

std::string damagedPatientTableText(const std::filesystem::path& copy, int recovered)
{
    // With no copy saved the format has no %s, so it is translated directly rather than through
    // fill.
    std::string text =
        copy.empty()
            ? i18n::translateFormat(i18n::kDefaultDomain, "El índice de pacientes tenía datos dañados que no se "
                                                          "pudieron leer.")
            : fill(i18n::textId("El índice de pacientes tenía datos dañados que no se pudieron leer; se guardó una "
                                "copia en \"%s\"."),
                   {copy.string()});
    if (recovered > 0) {
        // The plural form is chosen by the count; its %i is replaced by hand because fill only
        // handles %s, and the translation must keep that %i.
        std::string count = i18n::translatePlural(
            i18n::kDefaultDomain,
            i18n::pluralId("%i paciente de los estudios se recuperó de su grabación.",
                           "%i pacientes de los estudios se recuperaron de sus grabaciones."),
            static_cast<unsigned long>(recovered));
        count.replace(count.find("%i"), 2, std::to_string(recovered));
        text += " " + count;
    }
    return text;
}

std::string notARecordingText(const std::string& file)
{
    return fill(i18n::textId("No es una grabación de este sistema: %s"), {file});
}

} // namespace holter
