#pragma once
// A symbolic link waiting at the name the next temporary file beside a
// target would take, as a local attacker could plant it.
#include "platform/fsutil.h"

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path plantLinkAtNextTemporary(const std::filesystem::path& target,
                                                      const std::filesystem::path& victim,
                                                      std::string_view tag = ".tmp")
{
    const std::string used = holter::fsutil::temporarySibling(target, tag).string();
    const auto cut = used.rfind('_');
    const std::filesystem::path next = used.substr(0, cut + 1) + std::to_string(std::stoul(used.substr(cut + 1)) + 1);
    std::filesystem::create_symlink(victim, next);
    return next;
}
