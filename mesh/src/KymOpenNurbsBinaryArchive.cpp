#include "KymOpenNurbsBinaryArchive.h"

#include <limits>
#include <stdexcept>

namespace Ky {

KymOpenNurbsBinaryArchive::KymOpenNurbsBinaryArchive(CArchive& ar)
    : ON_BinaryArchive(ar.IsLoading() ? ON::archive_mode::read : ON::archive_mode::write)
{
    ar.Flush();
    m_pFile = ar.GetFile();
    m_nStartPosition = m_pFile->GetPosition();
}

KymOpenNurbsBinaryArchive::~KymOpenNurbsBinaryArchive() = default;

std::uint64_t KymOpenNurbsBinaryArchive::CurrentPosition() const
{
    const std::uint64_t p = m_pFile->GetPosition();
    if (p < m_nStartPosition) throw std::runtime_error("invalid archive position");
    return p - m_nStartPosition;
}

bool KymOpenNurbsBinaryArchive::SeekFromCurrentPosition(std::int64_t offset)
{
    try {
        m_pFile->Seek(offset, CFile::current);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

bool KymOpenNurbsBinaryArchive::SeekFromStart(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - m_nStartPosition) return false;
    try {
        m_pFile->Seek(static_cast<LONGLONG>(m_nStartPosition + offset), CFile::begin);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

bool KymOpenNurbsBinaryArchive::AtEnd() const
{
    return ReadMode() && m_pFile->GetLength() == m_pFile->GetPosition();
}

size_t KymOpenNurbsBinaryArchive::Read(size_t count, void* buffer)
{
    // CFile moves at most UINT bytes a call; larger requests go in pieces.
    size_t done = 0;
    while (done < count) {
        const UINT chunk = static_cast<UINT>(std::min<size_t>(count - done, 0x40000000u));
        const UINT got = m_pFile->Read(static_cast<char*>(buffer) + done, chunk);
        done += got;
        if (got < chunk) break;
    }
    return done;
}

size_t KymOpenNurbsBinaryArchive::Write(size_t count, const void* buffer)
{
    size_t done = 0;
    while (done < count) {
        const UINT chunk = static_cast<UINT>(std::min<size_t>(count - done, 0x40000000u));
        m_pFile->Write(static_cast<const char*>(buffer) + done, chunk);
        done += chunk;
    }
    return count;
}

bool KymOpenNurbsBinaryArchive::Flush()
{
    return true;
}

}  // namespace Ky
