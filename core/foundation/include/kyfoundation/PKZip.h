#pragma once
// Zip archives opened and closed for callers that add or read entries through the minizip handle.
#include <string>

namespace Ky {

// Owns the archive it opened. A copy takes the comment only and holds no archive.
class PKZipWriter {
public:
    PKZipWriter() = default;
    PKZipWriter(const PKZipWriter& other);
    PKZipWriter& operator=(const PKZipWriter& other);
    ~PKZipWriter();

    // Closes the open archive first; creates the missing folders, then creates or truncates the archive.
    // Null when the folders or the archive cannot be made.
    void* OpenZip(const std::wstring& path);
    // The global comment written when the archive is closed.
    void SetComment(const std::string& comment) { m_comment = comment; }
    void CloseZip();
    void* GetHandle() const { return m_handle; }

private:
    std::string m_comment;
    void* m_handle = nullptr;
};

class PKZipReader {
public:
    PKZipReader() = default;
    PKZipReader(const PKZipReader&) = delete;
    PKZipReader& operator=(const PKZipReader&) = delete;
    ~PKZipReader();

    // Closes the open archive first; null when the file is missing or not a zip archive.
    void* OpenZip(const std::wstring& path);
    void CloseZip();
    void* GetHandle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

}  // namespace Ky
