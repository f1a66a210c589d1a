#include "platform/errors.h"
#include "platform/settings.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace holter;

namespace {

// The file as it is on disk, read past QSettings, whose objects on one path
// share what they read.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Settings, WritesThroughAndReadsBackInAnotherObject)
{
    TempDir dir;
    const auto ini = dir.path() / "sub" / "holter.ini";
    {
        Settings s(ini);
        EXPECT_EQ(s.value("DB/Config/filter/noise"), "");
        EXPECT_FALSE(s.contains("DB/Config/filter/noise"));
        s.setValue("DB/Config/filter/noise", "notch60hz");
        s.setValue("DB/Config/institution/name", "Cl\xC3\xADnica, \"Sur\"");
        s.setValue("DB/Config/empty", "");
        // Written at once: a second object on the same file sees it.
        Settings other(ini);
        EXPECT_EQ(other.value("DB/Config/filter/noise"), "notch60hz");
    }
    Settings s(ini);
    EXPECT_EQ(s.value("DB/Config/institution/name"), "Cl\xC3\xADnica, \"Sur\"");
    EXPECT_TRUE(s.contains("DB/Config/empty"));
    EXPECT_EQ(s.value("DB/Config/Filter/noise"), "");  // case-sensitive
    s.remove("DB/Config/filter/noise");
    EXPECT_FALSE(Settings(ini).contains("DB/Config/filter/noise"));
}

TEST(Settings, IniLayoutByteExact)
{
    TempDir dir;
    const auto ini = dir.path() / "holter.ini";
    Settings s(ini);
    s.setValue("DB/Config/filter/noise", "notch50hz");
    s.setValue("DB/Config/adquisition/ECGGain", "4.00");
    EXPECT_EQ(fileText(ini), "[DB]\nConfig\\adquisition\\ECGGain=4.00\nConfig\\filter\\noise=notch50hz\n");
}

// Root writes into a read-only folder, so the case that holds for every
// user is a settings path whose parent is a regular file.
TEST(Settings, UnwritableFileIsAnError)
{
    TempDir dir;
    std::ofstream(dir.path() / "plain") << "not a folder";
    Settings underFile(dir.path() / "plain" / "x.ini");
    EXPECT_THROW(underFile.setValue("DB/Config/a", "b"), FileError);

    if (::geteuid() != 0) {
        std::filesystem::create_directory(dir.path() / "ro");
        std::filesystem::permissions(dir.path() / "ro",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        Settings readOnly(dir.path() / "ro" / "x.ini");
        EXPECT_THROW(readOnly.setValue("DB/Config/a", "b"), FileError);
    }
}

// A write that failed must not make every later write report a failure, and
// the value it could not store is written by the next one that succeeds.
// Each file is in place before the first object on its path is made, so
// nothing hangs on QSettings noticing a change made behind it, which it
// tells by the file's size and modification time alone.
TEST(Settings, FailedWriteIsReportedOnceAndRetried)
{
    TempDir dir;
    const auto ini = dir.path() / "holter.ini";
    std::filesystem::create_directories(ini / "x"); // the file's name is taken by a folder
    Settings s(ini);
    EXPECT_THROW(s.setValue("DB/Config/filter/noise", "no"), FileError);
    EXPECT_EQ(s.value("DB/Config/filter/noise"), "no");

    std::filesystem::remove_all(ini);
    EXPECT_NO_THROW(s.setValue("DB/Config/filter/baseline", "yes"));
    EXPECT_EQ(fileText(ini), "[DB]\nConfig\\filter\\baseline=yes\nConfig\\filter\\noise=no\n");

    // A damaged line makes the file unreadable as a whole for QSettings; the
    // first write rewrites it cleanly, and the writes after it succeed.
    const auto damagedIni = dir.path() / "damaged.ini";
    std::ofstream(damagedIni, std::ios::binary) << "[DB]\nConfig\\a=1\nstray line\n";
    Settings damaged(damagedIni);
    try {
        damaged.setValue("DB/Config/b", "2");
    } catch (const FileError&) {
    }
    EXPECT_NO_THROW(damaged.setValue("DB/Config/c", "3"));
    EXPECT_EQ(fileText(damagedIni), "[DB]\nConfig\\a=1\nConfig\\b=2\nConfig\\c=3\n");
}
