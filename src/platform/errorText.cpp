#include "platform/errorText.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <cerrno>
#include <initializer_list>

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
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

std::string errorText(const std::exception& error)
{
    const auto* file = dynamic_cast<const FileError*>(&error);
    if (!file)
        return error.what();
    const bool full = isDiskFull(file->errorNumber);
    if (file->path.empty())
        return full ? fill(i18n::textId("%s: no queda espacio en el disco"), {file->what()}) : std::string(file->what());
    return full ? fill(i18n::textId("%s (archivo \"%s\"): no queda espacio en el disco"), {file->what(), file->path})
                : fill(i18n::textId("%s (archivo \"%s\")"), {file->what(), file->path});
}

std::string movedUnindexedText(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& moved)
{
    std::string files;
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
    std::string text =
        copy.empty()
            ? i18n::translateFormat(i18n::kDefaultDomain, "El índice de pacientes tenía datos dañados que no se "
                                                          "pudieron leer.")
            : fill(i18n::textId("El índice de pacientes tenía datos dañados que no se pudieron leer; se guardó una "
                                "copia en \"%s\"."),
                   {copy.string()});
    if (recovered > 0) {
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
