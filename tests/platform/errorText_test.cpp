// The user's text of an error, wholly in the interface's language: the file
// it concerns and the system's reason, a full disk said as such.
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/folderLock.h"
#include "platform/fsutil.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

namespace {

using namespace holter;

// What a write to a device that is always full raises.
FileError fullDiskError()
{
    StdioFile f;
    EXPECT_TRUE(f.open("/dev/full", "wb"));
    try {
        const char bytes[8192] = {};
        f.write(bytes, sizeof bytes);
        f.flush();
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "no error from /dev/full";
    return FileError("none");
}

TEST(ErrorTextTest, NamesTheFileAndTheReasonInTheInterfaceLanguage)
{
    const FileError full = fullDiskError();
    EXPECT_EQ(full.errorNumber, ENOSPC);
    EXPECT_EQ(full.path, "/dev/full");

    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    struct Case {
        const char* language;
        std::string full, file, bare;
    };
    const Case cases[] = {
        {"es", "No se pudo escribir el archivo \"/dev/full\": no queda espacio en el disco",
         "No se pudo abrir el archivo \"/x/1.class\": el archivo o la carpeta no existe",
         "No se pudo escribir el archivo: no queda espacio en el disco"},
        {"en", "The file \"/dev/full\" could not be written: no space left on the disk",
         "The file \"/x/1.class\" could not be opened: the file or folder does not exist",
         "The file could not be written: no space left on the disk"},
        {"it", "Impossibile scrivere il file \"/dev/full\": ", "Impossibile aprire il file \"/x/1.class\": ",
         "Impossibile scrivere il file: "},
        {"pt", "Não foi possível gravar o arquivo \"/dev/full\": ", "Não foi possível abrir o arquivo \"/x/1.class\": ",
         "Não foi possível gravar o arquivo: "},
    };
    for (const Case& c : cases) {
        i18n::setLanguage(c.language);
        // The Italian and Portuguese reasons are the catalogs' own: the start is checked.
        EXPECT_EQ(errorText(full).substr(0, c.full.size()), c.full) << c.language;
        EXPECT_EQ(errorText(FileError("error opening file", "/x/1.class", ENOENT)).substr(0, c.file.size()), c.file)
            << c.language;
        EXPECT_EQ(errorText(FileError("error writing file", "", ENOSPC)).substr(0, c.bare.size()), c.bare)
            << c.language;
    }
    i18n::setLanguage("es");
    // Other errors keep their own text, with their file after it.
    EXPECT_EQ(errorText(std::runtime_error("otro")), "otro");
    EXPECT_EQ(errorText(FileError("error writing file")), "No se pudo escribir el archivo");
    EXPECT_EQ(errorText(FileError("error writing file", "/x/1.class", 0)), "No se pudo escribir el archivo \"/x/1.class\"");
    EXPECT_EQ(errorText(FileError("otro")), "otro");
    EXPECT_EQ(errorText(FileError("otro", "/x/1.class", ENOSPC)),
              "otro (archivo \"/x/1.class\"): no queda espacio en el disco");
}

// The file layer's own failures (the database folder's lock, a file saved
// whole, a folder listed) reach the user in the interface's language too,
// naming the file or folder once with the system's reason.
TEST(ErrorTextTest, TheFileLayersFailuresAreInTheInterfaceLanguage)
{
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    TempDir dir;
    const std::string missing = (dir.path() / "no").string();
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string es, en;
    } cases[] = {
        {"lock", [&] { FolderLock lock(missing, "LOCK"); }, "No se pudo abrir la carpeta \"" + missing + "\"",
         "The folder \"" + missing + "\" could not be opened"},
        {"save whole", [&] { fsutil::atomicReplace(dir.path() / "no" / "a.txt", "x"); },
         "No se pudo crear el archivo \"" + missing + "/a.txt\"", "The file \"" + missing + "/a.txt\" could not be created"},
        {"move", [&] { fsutil::replaceFile(dir.path() / "a.tmp", dir.path() / "a.txt"); },
         "No se pudo mover el archivo a \"" + (dir.path() / "a.txt").string() + "\"",
         "The file could not be moved to \"" + (dir.path() / "a.txt").string() + "\""},
        {"list", [&] { fsutil::listFilesChecked(missing, ".study"); }, "No se pudo leer la carpeta \"" + missing + "\"",
         "The folder \"" + missing + "\" could not be read"},
    };
    for (const auto& c : cases) {
        try {
            c.fail();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FileError& e) {
            i18n::setLanguage("es");
            EXPECT_EQ(errorText(e), c.es + ": el archivo o la carpeta no existe") << c.name;
            i18n::setLanguage("en");
            EXPECT_EQ(errorText(e), c.en + ": the file or folder does not exist") << c.name;
        }
    }
    i18n::setLanguage("es");
}

// Within a sentence, after its colon, the cause starts in lowercase, in
// each language; a word in capitals stays as it is.
TEST(ErrorTextTest, ACauseWithinASentenceStartsInLowercase)
{
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    const FileError full("error writing file", "/db/1.journal", ENOSPC);
    const std::pair<const char*, const char*> cases[] = {
        {"es", "no se pudo escribir el archivo \"/db/1.journal\": no queda espacio en el disco"},
        {"en", "the file \"/db/1.journal\" could not be written: no space left on the disk"},
        {"it", "impossibile scrivere il file \"/db/1.journal\": "},
        {"pt", "não foi possível gravar o arquivo \"/db/1.journal\": "},
    };
    for (const auto& [language, cause] : cases) {
        i18n::setLanguage(language);
        EXPECT_EQ(causeText(full).substr(0, std::string(cause).size()), cause) << language;
    }
    i18n::setLanguage("es");
    EXPECT_EQ(causeText(std::runtime_error("USB desconectado")), "USB desconectado");
    EXPECT_EQ(causeText(std::runtime_error("")), "");
}

// The start-up and import notices name their study or file in the
// interface's language.
TEST(ErrorTextTest, NoticesNameTheStudyOrFileInTheInterfaceLanguage)
{
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    struct Case {
        const char* language;
        std::string partial, state, notRecording, editUndone, editKept;
    };
    const Case cases[] = {
        {"es",
         "La adquisición del estudio 7 (Pérez, Ana) quedó incompleta. Su grabación parcial se guardó en "
         "\"/db/00000007.ecg.bad\". Para usarla, impórtela de nuevo desde esa carpeta con Archivo > Importar > "
         "Grabaciones de Mirovanta Holter 3.",
         "No se pudo leer el estado del estudio 7:", "No es una grabación de este sistema: /m/x.ecg",
         "La última corrección del estudio 7 se interrumpió antes de guardarse entera",
         "La última corrección del estudio 7 se interrumpió cuando terminaba de guardarse;"},
        {"en",
         "The acquisition of study 7 (Pérez, Ana) was not completed. Its partial recording was kept in "
         "\"/db/00000007.ecg.bad\". To use it, import it again from that folder with File > Import > "
         "Mirovanta Holter 3 recordings.",
         "The state of study 7 could not be read:", "Not a recording of this system: /m/x.ecg",
         "The last correction of study 7 was interrupted before it was saved whole",
         "The last correction of study 7 was interrupted as it finished saving;"},
    };
    for (const Case& c : cases) {
        i18n::setLanguage(c.language);
        EXPECT_EQ(partialRecordingText("7 (Pérez, Ana)", "/db/00000007.ecg.bad"), c.partial) << c.language;
        EXPECT_EQ(unknownStudyStateText(7).substr(0, c.state.size()), c.state) << c.language;
        EXPECT_EQ(notARecordingText("/m/x.ecg"), c.notRecording) << c.language;
        EXPECT_EQ(interruptedEditText(7, false).substr(0, c.editUndone.size()), c.editUndone) << c.language;
        EXPECT_EQ(interruptedEditText(7, true).substr(0, c.editKept.size()), c.editKept) << c.language;
    }
    i18n::setLanguage("es");
}

} // namespace
