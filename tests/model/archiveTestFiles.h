#pragma once
// Helpers for the archive tests: archives written entry by entry (so names
// can be anything) and folder listings.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline void writeZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries, const std::string& comment)
{
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, comment.empty() ? nullptr : comment.c_str());
}

// Every file and folder below `folder`, as sorted relative paths.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Flips one bit of the stored checksum of the first entry, in its local
// header and in the central directory, leaving its data intact.
inline void breakFirstChecksum(std::string& zipBytes)
{
    const size_t central = zipBytes.find(std::string("PK\x01\x02", 4));
    ASSERT_EQ(zipBytes.compare(0, 4, std::string("PK\x03\x04", 4)), 0);
    ASSERT_NE(central, std::string::npos);
    zipBytes[14] = static_cast<char>(zipBytes[14] ^ 1);
    zipBytes[central + 16] = static_cast<char>(zipBytes[central + 16] ^ 1);
}

// An ECG file as a database holds it after loading it from an archive: the
// header's study and patient numbers are the ones given there, every other
// byte as archived.
inline std::string withHeaderNumbers(std::string bytes, int study, int patient)
{
    auto replace = [](std::string& text, const std::string& tag, int value) {
        const size_t from = text.find("<" + tag + ">") + tag.size() + 2;
        text.replace(from, text.find("</" + tag + ">", from) - from, std::to_string(value));
    };
    const size_t end = bytes.find('\0');
    std::string text = bytes.substr(0, end);
    const size_t oldSize = text.size();
    replace(text, "studyID", study);
    replace(text, "patientID", patient);
    text.resize(std::max(text.size() + 1, oldSize), '\0');
    return text + bytes.substr(text.size());
}

// Every file and folder below `folder` with its bytes (folders as "/"), for
// checks that an operation changed nothing.
inline std::map<std::string, std::string> snapshotOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string bytes = "/";
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[std::filesystem::relative(e.path(), folder).string()] = std::move(bytes);
    }
    return out;
}
