/*
 * Checks that rewriteFile, when plantLinkAtNextTemporary has put a symbolic link to another file
 * at the temporary path, writes the new contents to the target only: the linked file keeps its
 * bytes and the link stays a link.
 */
#include "model/rawFileRewrite.h"
#include "support/fileBytes.h"
#include "support/plantedLink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(RawFileRewrite, TemporaryFileIsNeverWrittenThroughAPlantedLink)
{
    TempDir dir;
    const auto victim = dir.path() / "victim";
    writeBytes(victim, "precious");
    const auto target = dir.path() / "00000001.class";

    const auto link = plantLinkAtNextTemporary(target, victim);
    holter::StdioFile kept = holter::rewriteFile(target.string(), [](holter::StdioFile& f) { f.write("classes", 7); });
    kept.close();
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_EQ(readBytes(target), "classes");
    EXPECT_TRUE(fs::is_symlink(link));
}
