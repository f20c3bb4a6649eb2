#include "kyfoundation/PKZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "kyfoundation/Path.h"
#include "kywin32/Utf16.h"

namespace Ky {

PKZipWriter::PKZipWriter(const PKZipWriter& other) : m_comment(other.m_comment) {}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it copies only the comment, a string that takes itself
PKZipWriter& PKZipWriter::operator=(const PKZipWriter& other)
{
    m_comment = other.m_comment;
    return *this;
}

PKZipWriter::~PKZipWriter()
{
    CloseZip();
}

void* PKZipWriter::OpenZip(const std::wstring& path)
{
    CloseZip();
    std::wstring folder, name;
    SplitFileName(path, folder, name);
    if (!folder.empty() && !CreateDirectories(folder)) return nullptr;
    m_handle = zipOpen(kywin32::PathToUtf8(path).c_str(), APPEND_STATUS_CREATE);
    return m_handle;
}

void PKZipWriter::CloseZip()
{
    if (!m_handle) return;
    zipClose(static_cast<zipFile>(m_handle), m_comment.c_str());
    m_handle = nullptr;
}

PKZipReader::~PKZipReader()
{
    CloseZip();
}

void* PKZipReader::OpenZip(const std::wstring& path)
{
    CloseZip();
    m_handle = unzOpen(kywin32::PathToUtf8(path).c_str());
    return m_handle;
}

void PKZipReader::CloseZip()
{
    if (!m_handle) return;
    unzClose(static_cast<unzFile>(m_handle));
    m_handle = nullptr;
}

}  // namespace Ky
