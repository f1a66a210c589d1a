#pragma once
// An owned C stdio stream with 64-bit positions and checked writes.
#include <cstdint>
#include <cstdio>
#include <string>

namespace holter {

class StdioFile {
public:
    StdioFile() = default;
    ~StdioFile();
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;
    StdioFile(StdioFile&& other) noexcept;
    StdioFile& operator=(StdioFile&& other) noexcept;

    // fopen(path, mode); false when the stream cannot be opened.
    bool open(const std::string& path, const char* mode);
    // Closes the stream; false when the final flush failed.
    bool close() noexcept;
    bool isOpen() const noexcept { return file_ != nullptr; }
    const std::string& path() const noexcept { return path_; }

    // Seeks from the start (or the end with fromEnd); false on failure.
    bool seek(int64_t offset, bool fromEnd = false) noexcept;
    int64_t tell() const noexcept;
    // Size of the file in bytes, -1 when unknown; keeps the position.
    int64_t size() const noexcept;

    // Reads up to n bytes; returns how many were read.
    size_t read(void* buffer, size_t n) noexcept;
    // Reads up to n bytes at offset in one call, the position left where it
    // was; writes still in the stream's buffer reach the file first. Returns
    // how many were read.
    size_t readAt(void* buffer, size_t n, int64_t offset) noexcept;
    // Writes all n bytes or throws FileError("error writing file").
    void write(const void* buffer, size_t n);
    // Flushes buffered writes or throws FileError("error writing file").
    void flush();
    // Flushes and forces the data to the device or throws.
    void sync();

    FILE* handle() const noexcept { return file_; }

private:
    FILE* file_ = nullptr;
    std::string path_;
};

} // namespace holter
