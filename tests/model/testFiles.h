#pragma once
// Small file helpers for the model tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string readFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFileBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string goldenFile(const char* name)
{
    return readFileBytes(std::filesystem::path(HOLTER_TEST_DATA_DIR) / name);
}
