/*
 * Reads the kernel's mount table line by line, keeping each entry's decoded mount point and a
 * removable flag. The flag comes from resolving the entry's major:minor through the sysfs block
 * tree to its disk and bus. Birth times come from statx and are converted to local calendar
 * fields, and deletion is a plain unlink. An atomic pointer lets tests install another
 * implementation, and a function-local system instance serves while none is installed.
 */
#include "platform/removableDrives.h"

#include "platform/errors.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace holter {
namespace {

namespace fs = std::filesystem;

// Null selects the system implementation; being atomic, installing and looking up from different
// threads does not race on the pointer.
std::atomic<IRemovableDrives*> installed{nullptr};

// Gives an empty string when the file is missing or unreadable, so an absent attribute never
// equals "1".
std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The match is a prefix test, so "usb" accepts "usb2". Only components after a slash are tested,
// which covers every component of the absolute paths canonical returns.
bool onBus(const std::string& devicePath, std::string_view bus)
{
    // A path component such as "usb2" or "mmc_host".
    for (size_t at = devicePath.find('/'); at != std::string::npos; at = devicePath.find('/', at + 1))
        if (std::string_view(devicePath).substr(at + 1).starts_with(bus))
            return true;
    return false;
}

} // namespace

// Decodes only a backslash followed by exactly three octal digits whose first is 0-3, so the value
// fits in a byte. For example, "\040" gives 0*64 + 4*8 + 0 = 32, a blank. Any other backslash is
// copied unchanged.
std::string decodeMountField(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Skips the three digits; the loop's ++i then steps past the last one.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

TSystemDrives::TSystemDrives(fs::path mountInfo, fs::path sys) : mountInfo(std::move(mountInfo)), sys(std::move(sys))
{
}

std::vector<DriveRoot> TSystemDrives::listRoots()
{
    std::ifstream in(mountInfo);
    // A table that cannot be opened is an error, unlike an empty one, which yields no roots.
    if (!in)
        throw DeviceError("cannot read the mount table");
    std::vector<DriveRoot> roots;
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options ... - type source ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        // Only the third and fifth fields are used; a line with fewer than five fields is skipped
        // rather than failing the whole listing.
        if (!(fields >> id >> parent >> device >> root >> mountPoint))
            continue;
        roots.push_back({decodeMountField(mountPoint), isRemovable(device)});
    }
    // Reaching the end sets eofbit and failbit, which is normal; only badbit marks a read that
    // broke off.
    if (in.bad())
        throw DeviceError("cannot read the mount table");
    return roots;
}

bool TSystemDrives::isRemovable(std::string_view device) const
{
    // Major 0: no block device behind it (tmpfs, proc, network file systems).
    if (device.empty() || device.starts_with("0:"))
        return false;
    std::error_code ec;
    // The entry under dev/block is a link into the device tree; resolving it gives the real path,
    // whose components name the bus.
    const fs::path node = fs::canonical(sys / "dev/block" / std::string(device), ec);
    if (ec)
        return false;
    const std::string path = node.generic_string();
    // Loop, RAM and mapped devices belong to no bus.
    if (path.find("/devices/virtual/") != std::string::npos)
        return false;
    // A partition's directory holds a "partition" file and sits inside its disk's directory, so
    // the disk's "removable" attribute and name are read from the parent.
    const fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
    return firstLine(disk / "removable") == "1" || onBus(path, "usb") || onBus(path, "mmc_host")
           || disk.filename().string().starts_with("mmcblk");
}

std::optional<DateTimeParts> TSystemDrives::creationTime(const fs::path& file)
{
    struct statx info {};
    // A birth time counts only when the kernel sets STATX_BTIME in the returned mask; file systems
    // that keep none leave that bit clear.
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    const time_t seconds = static_cast<time_t>(info.stx_btime.tv_sec);
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    DateTimeParts parts;
    // struct tm counts years from 1900 and months from 0.
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return parts;
}

bool TSystemDrives::removeFile(const fs::path& file)
{
    return ::unlink(file.c_str()) == 0;
}

IRemovableDrives& removableDrives()
{
    // Built on first call with the default paths and used only while nothing is installed.
    static TSystemDrives system;
    IRemovableDrives* d = installed.load();
    return d ? *d : system;
}

IRemovableDrives* setRemovableDrives(IRemovableDrives* drives)
{
    // Takes no ownership: the caller keeps the installed object alive until it is replaced, and
    // receives the previous pointer to restore later.
    return installed.exchange(drives);
}

} // namespace holter
