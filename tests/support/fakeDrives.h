#pragma once
// Removable drives for tests, installed for their lifetime: folders marked
// removable or not, one creation time for every file, and a deletion that
// can be refused (a write-protected card, also when the tests run as root).
#include "platform/errors.h"
#include "platform/removableDrives.h"

#include <filesystem>
#include <optional>
#include <vector>

struct FakeDrives : holter::IRemovableDrives {
    FakeDrives() { previous = holter::setRemovableDrives(this); }
    ~FakeDrives() override { holter::setRemovableDrives(previous); }
    FakeDrives(const FakeDrives&) = delete;
    FakeDrives& operator=(const FakeDrives&) = delete;

    void add(const std::filesystem::path& folder, bool removable)
    {
        std::filesystem::create_directories(folder);
        roots.push_back({folder.string() + "/", removable});
    }

    std::vector<holter::DriveRoot> listRoots() override
    {
        if (unreadable)
            throw holter::DeviceError("cannot read the mount table");
        return roots;
    }
    std::optional<holter::DateTimeParts> creationTime(const std::filesystem::path&) override { return created; }
    bool removeFile(const std::filesystem::path& file) override
    {
        std::error_code ec;
        return !refuseRemoval && std::filesystem::remove(file, ec);
    }

    std::vector<holter::DriveRoot> roots;
    bool unreadable = false;
    std::optional<holter::DateTimeParts> created;
    bool refuseRemoval = false;

private:
    holter::IRemovableDrives* previous = nullptr;
};
