#pragma once
// Whole-value binary file access with exceptions: every failure is a std::runtime_error.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace Ky::BinaryFile {

// An open file; the last reference closes it.
struct FileHandle {
    FileHandle(std::FILE* stream, std::uint64_t size) : m_stream(stream), m_size(size) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    std::FILE* m_stream;
    // Taken at the open and raised by every written byte, also where a write overwrites.
    std::uint64_t m_size;
};

enum class Mode { Read = 0, Write = 1, Append = 2 };
enum class Origin { Begin = 0, End = 1, Current = 2 };

// Read: "rb"; Write: "wb" (created or truncated); Append: "ab".
std::shared_ptr<FileHandle> Open(const std::filesystem::path& path, Mode mode);
// Exactly `size` bytes, else "end of file".
void Read(const std::shared_ptr<FileHandle>& file, void* data, std::uint64_t size);
// Exactly `size` bytes, else "cannot write file".
void Write(const std::shared_ptr<FileHandle>& file, const void* data, std::uint64_t size);
void Seek(const std::shared_ptr<FileHandle>& file, std::int64_t offset, Origin origin);
std::uint64_t Position(const std::shared_ptr<FileHandle>& file);
std::uint64_t Size(const std::shared_ptr<FileHandle>& file);

}  // namespace Ky::BinaryFile
