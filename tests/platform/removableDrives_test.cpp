/*
 * Tests the Linux drive helpers. They decode octal escapes in mount table fields, mark each mount
 * as removable or not, read a file's birth time and delete a file. SysTree builds a /sys layout
 * under a temporary folder, and TSystemDrives is pointed at it and at a written mountinfo file, so
 * no real device is consulted.
 */
#include "platform/removableDrives.h"

#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

TEST(MountFieldTest, DecodesOctalEscapesOnly)
{
    // Only a backslash followed by three octal digits is decoded: \040 is a space, \011 a tab,
    // \134 a backslash and \012 a newline; two digits, or digits that are not octal, stay as
    // written.
    EXPECT_EQ(holter::decodeMountField(R"(/media/ana/SD\040CARD)"), "/media/ana/SD CARD");
    EXPECT_EQ(holter::decodeMountField(R"(/a\011b\134c\012)"), "/a\tb\\c\n");
    EXPECT_EQ(holter::decodeMountField(R"(/odd\04)"), R"(/odd\04)");
    EXPECT_EQ(holter::decodeMountField(R"(/odd\9999)"), R"(/odd\9999)");
}

namespace {

// A small /sys: each block device "major:minor" links to its place in the
// device tree, as the kernel lays it out.
struct SysTree {
    // Folder that stands for /sys.
    fs::path root;
    explicit SysTree(const fs::path& root) : root(root) { fs::create_directories(root / "dev/block"); }
    // A disk, with a partition when `partition` is given.
    void disk(const std::string& device, const std::string& devicePath, const char* removable,
              const std::string& partition = "")
    {
        // Among the cases below, the device path, one through usb2 or mmc_host, is the only thing
        // that separates some removable disks from fixed ones.
        const fs::path diskDir = root / "devices" / devicePath;
        fs::create_directories(diskDir);
        writeBytes(diskDir / "removable", std::string(removable) + "\n");
        fs::path node = diskDir;
        if (!partition.empty()) {
            node = diskDir / partition;
            fs::create_directories(node);
            writeBytes(node / "partition", "1\n");
        }
        // The dev/block entry is a relative link to the partition when one is given, otherwise to
        // the disk.
        fs::create_directory_symlink(fs::relative(node, root / "dev/block"), root / "dev/block" / device);
    }
};

} // namespace

TEST(SystemDrivesTest, FindsUsbMmcAndRemovableDisksInMountOrder)
{
    TempDir dir;
    SysTree sys(dir.path() / "sys");
    sys.disk("8:1", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0", "sda1");
    sys.disk("8:17", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "0", "sdb1");
    sys.disk("179:1", "pci0000:00/0000:00:1e.6/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", "0", "mmcblk0p1");
    sys.disk("8:32", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sdc", "1");
    sys.disk("7:0", "virtual/block/loop0", "0");
    // Mounts whose device number has no dev/block entry (proc, tmpfs, 9:9) or leads to a fixed
    // device are not removable; sdb1 and mmcblk0p1 are removable through their USB and MMC paths
    // although their disks' flags are 0, and sdc through its flag of 1.
    const std::string mountInfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
        "24 22 0:25 / /tmp rw shared:5 - tmpfs tmpfs rw\n"
        "90 22 8:17 / /media/ana/SD\\040CARD rw,nosuid shared:80 - vfat /dev/sdb1 rw,shortname=mixed\n"
        "91 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
        "92 22 179:1 / /media/ana/mmc rw shared:81 - exfat /dev/mmcblk0p1 rw\n"
        "93 22 8:32 / /media/ana/zip rw - vfat /dev/sdc rw\n"
        "94 22 9:9 / /media/ana/gone rw - vfat /dev/sdz rw\n";
    writeBytes(dir.path() / "mountinfo", mountInfo);

    holter::TSystemDrives drives(dir.path() / "mountinfo", sys.root);
    const auto roots = drives.listRoots();
    const std::vector<std::pair<std::string, bool>> expected = {
        {"/", false},     {"/proc", false},          {"/tmp", false},         {"/media/ana/SD CARD", true},
        {"/snap/core/1", false}, {"/media/ana/mmc", true}, {"/media/ana/zip", true}, {"/media/ana/gone", false},
    };
    // Every mount is listed in mount table order, with the escaped space in the mount point
    // decoded.
    ASSERT_EQ(roots.size(), expected.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].mountPoint, expected[i].first);
        EXPECT_EQ(roots[i].removable, expected[i].second) << roots[i].mountPoint;
    }

    // A mount table that cannot be read raises DeviceError rather than giving an empty list.
    holter::TSystemDrives missing(dir.path() / "no-mountinfo", sys.root);
    try {
        missing.listRoots();
        FAIL();
    } catch (const holter::DeviceError& e) {
        EXPECT_STREQ(e.what(), "cannot read the mount table");
    }
}

TEST(SystemDrivesTest, BirthTimeInLocalTimeAndRemoval)
{
    TempDir dir;
    const fs::path file = dir.path() / "HOLTER.ECG";
    // The clock is read before the write, so the birth time in local time should match it to
    // within 5 seconds.
    const std::time_t before = std::time(nullptr);
    writeBytes(file, "x");
    holter::TSystemDrives drives;
    const auto created = drives.creationTime(file);
    // An empty result means the file system keeps no birth time, so the test is skipped rather
    // than failed.
    if (!created)
        GTEST_SKIP() << "the temporary folder's file system keeps no birth time";
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(created->year, local.tm_year + 1900);
    EXPECT_EQ(created->month, local.tm_mon + 1);
    EXPECT_EQ(created->day, local.tm_mday);
    EXPECT_NEAR(created->hour * 3600 + created->minute * 60 + created->second,
                local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 5);
    // A missing file gives no time, and removing the same file a second time reports false.
    EXPECT_FALSE(drives.creationTime(dir.path() / "none"));
    EXPECT_TRUE(drives.removeFile(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(drives.removeFile(file));
}
