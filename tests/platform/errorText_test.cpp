// The user's text of an error: the file it concerns, and a full disk said
// as such, in the interface's language.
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

TEST(ErrorTextTest, NamesTheFileAndAFullDisk)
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
        {"es", "error writing file (archivo \"/dev/full\"): no queda espacio en el disco",
         "error opening file (archivo \"/x/1.class\")", "error writing file: no queda espacio en el disco"},
        {"en", "error writing file (file \"/dev/full\"): the disk is full", "error opening file (file \"/x/1.class\")",
         "error writing file: the disk is full"},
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
    EXPECT_EQ(errorText(FileError("error writing file")), "error writing file");
}

} // namespace
