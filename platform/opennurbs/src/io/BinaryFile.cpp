#include "opennurbs_archive.h"

#include <limits>

#include <sys/stat.h>

ON_BinaryFile::ON_BinaryFile(ON::archive_mode mode, FILE* fp) : ON_BinaryArchive(mode), m_fp(fp) {}

ON_BinaryFile::~ON_BinaryFile()
{
    if (m_fp && WriteMode()) std::fflush(m_fp);
}

std::uint64_t ON_BinaryFile::CurrentPosition() const
{
    if (!m_fp) return 0;
    const long long p = ftello(m_fp);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

bool ON_BinaryFile::SeekFromCurrentPosition(std::int64_t offset)
{
    return m_fp && fseeko(m_fp, static_cast<off_t>(offset), SEEK_CUR) == 0;
}

bool ON_BinaryFile::SeekFromStart(std::uint64_t offset)
{
    return m_fp && fseeko(m_fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ON_BinaryFile::AtEnd() const
{
    if (!m_fp || !ReadMode()) return false;
    const int c = std::fgetc(m_fp);
    if (c == EOF) return true;
    std::ungetc(c, m_fp);
    return false;
}

std::uint64_t ON_BinaryFile::StreamLength() const
{
    struct stat st {};
    if (!m_fp || fstat(fileno(m_fp), &st) != 0 || !S_ISREG(st.st_mode))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(st.st_size);
}

size_t ON_BinaryFile::Read(size_t count, void* buffer)
{
    return m_fp ? std::fread(buffer, 1, count, m_fp) : 0;
}

size_t ON_BinaryFile::Write(size_t count, const void* buffer)
{
    return m_fp ? std::fwrite(buffer, 1, count, m_fp) : 0;
}

bool ON_BinaryFile::Flush()
{
    return m_fp && std::fflush(m_fp) == 0;
}
