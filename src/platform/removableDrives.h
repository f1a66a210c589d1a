#pragma once
// The mounted file systems a recorder's memory card may sit on, the birth
// time of a file and its deletion, behind one interface the tests replace.
#include "platform/dateTime.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holter {

struct DriveRoot {
    std::string mountPoint;
    bool removable = false;
};

class IRemovableDrives {
public:
    virtual ~IRemovableDrives() = default;
    // Every mounted file system, in mount order. Throws DeviceError "cannot
    // read the mount table".
    virtual std::vector<DriveRoot> listRoots() = 0;
    // When the file was created, in local time; nothing when the file system
    // keeps no birth time or the file cannot be asked.
    virtual std::optional<DateTimeParts> creationTime(const std::filesystem::path& file) = 0;
    // False when the file stays (a write-protected card, a missing file).
    virtual bool removeFile(const std::filesystem::path& file) = 0;
};

// The running system: the mount table and the block devices' attributes.
// A file system counts as removable when its disk says so, or when the disk
// sits on the USB or MMC bus (card readers built in often report their
// cards as fixed).
class TSystemDrives final : public IRemovableDrives {
public:
    explicit TSystemDrives(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                           std::filesystem::path sys = "/sys");

    std::vector<DriveRoot> listRoots() override;
    std::optional<DateTimeParts> creationTime(const std::filesystem::path& file) override;
    bool removeFile(const std::filesystem::path& file) override;

    // The block device "major:minor" is removable.
    bool isRemovable(std::string_view device) const;

private:
    std::filesystem::path mountInfo;
    std::filesystem::path sys;
};

// A mount-table field with its octal escapes ("\040" for a blank) decoded.
std::string decodeMountField(std::string_view field);

// The installed drives; the running system unless replaced.
IRemovableDrives& removableDrives();
// Installs drives (null restores the system's); returns the previous ones.
IRemovableDrives* setRemovableDrives(IRemovableDrives* drives);

} // namespace holter
