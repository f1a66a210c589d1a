// The user's text of an error, wholly in the interface's language: the file
// it concerns and the system's reason, a full disk said as such.
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"

#include <gtest/gtest.h>

#include <cerrno>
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
        {"es", "No se pudo escribir el archivo (archivo \"/dev/full\"): no queda espacio en el disco",
         "No se pudo abrir el archivo (archivo \"/x/1.class\"): el archivo o la carpeta no existe",
         "No se pudo escribir el archivo: no queda espacio en el disco"},
        {"en", "The file could not be written (file \"/dev/full\"): no space left on the disk",
         "The file could not be opened (file \"/x/1.class\"): the file or folder does not exist",
         "The file could not be written: no space left on the disk"},
    };
    for (const Case& c : cases) {
        i18n::setLanguage(c.language);
        EXPECT_EQ(errorText(full), c.full) << c.language;
        EXPECT_EQ(errorText(FileError("error opening file", "/x/1.class", ENOENT)), c.file) << c.language;
        EXPECT_EQ(errorText(FileError("error writing file", "", ENOSPC)), c.bare) << c.language;
    }
    i18n::setLanguage("es");
    // Other errors keep their own text.
    EXPECT_EQ(errorText(std::runtime_error("otro")), "otro");
    EXPECT_EQ(errorText(FileError("error writing file")), "No se pudo escribir el archivo");
    EXPECT_EQ(errorText(FileError("otro")), "otro");
}

// The start-up and import notices name their study or file in the
// interface's language.
TEST(ErrorTextTest, NoticesNameTheStudyOrFileInTheInterfaceLanguage)
{
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    struct Case {
        const char* language;
        std::string partial, state, notRecording;
    };
    const Case cases[] = {
        {"es",
         "La adquisición del estudio 7 (Pérez, Ana) quedó incompleta. Su grabación parcial se guardó en "
         "\"/db/00000007.ecg.bad\". Para usarla, impórtela de nuevo desde esa carpeta con Archivo > Importar > "
         "Grabaciones de Mirovanta Holter 3.",
         "No se pudo leer el estado del estudio 7:", "No es una grabación de este sistema: /m/x.ecg"},
        {"en",
         "The acquisition of study 7 (Pérez, Ana) was not completed. Its partial recording was kept in "
         "\"/db/00000007.ecg.bad\". To use it, import it again from that folder with File > Import > "
         "Mirovanta Holter 3 recordings.",
         "The state of study 7 could not be read:", "Not a recording of this system: /m/x.ecg"},
    };
    for (const Case& c : cases) {
        i18n::setLanguage(c.language);
        EXPECT_EQ(partialRecordingText("7 (Pérez, Ana)", "/db/00000007.ecg.bad"), c.partial) << c.language;
        EXPECT_EQ(unknownStudyStateText(7).substr(0, c.state.size()), c.state) << c.language;
        EXPECT_EQ(notARecordingText("/m/x.ecg"), c.notRecording) << c.language;
    }
    i18n::setLanguage("es");
}

} // namespace
