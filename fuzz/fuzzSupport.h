#pragma once
// What the fuzz targets share: a private folder per process, whole-file
// reads and writes, folder snapshots, and a hard stop for a broken promise.
#include "model/beatClassification.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// A fresh folder of this process, made once and emptied on request.
inline const fs::path& workFolder()
{
    static const fs::path folder = [] {
        // TMPDIR on a memory file system keeps the syncs of every save cheap.
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/holter-fuzz-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        return fs::path(name);
    }();
    return folder;
}

inline fs::path emptyFolder(const char* name)
{
    const fs::path f = workFolder() / name;
    std::error_code ec;
    fs::remove_all(f, ec);
    fs::create_directories(f);
    return f;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file and folder below `folder` with its bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? readFile(e.path()) : "/";
    return out;
}

// The lines of a text in byte order: the same entries in any order.
inline std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A promise of the readers that the input broke: reported as a crash, so
// libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The same, with the two versions that should have been equal.
[[noreturn]] inline void differ(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
    broken(what);
}

// The five basic type labels, set once.
inline void setTypeLabels()
{
    static const bool done = [] {
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        return true;
    }();
    (void)done;
}

} // namespace fuzz
