#include "opennurbs_archive.h"

#include <cstring>

bool ON_Buffer::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = 0;
    if (origin == 1)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == 2)
        base = static_cast<std::int64_t>(m_bytes.size());
    else if (origin != 0)
        return false;
    const std::int64_t p = base + offset;
    if (p < 0) return false;
    // Seeking past the end is allowed; the gap fills with zeros when written.
    m_position = static_cast<std::uint64_t>(p);
    return true;
}

std::uint64_t ON_Buffer::Write(std::uint64_t size, const void* buffer)
{
    if (size == 0 || !buffer) return 0;
    if (m_position + size > m_bytes.size()) m_bytes.resize(m_position + size);
    std::memcpy(m_bytes.data() + m_position, buffer, size);
    m_position += size;
    return size;
}

std::uint64_t ON_Buffer::Read(std::uint64_t size, void* buffer)
{
    if (size == 0 || !buffer || m_position >= m_bytes.size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(size, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void ON_Buffer::Destroy()
{
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_position = 0;
}

ON_BinaryArchiveBuffer::ON_BinaryArchiveBuffer(ON::archive_mode mode, ON_Buffer* buffer)
    : ON_BinaryArchive(mode), m_buffer(buffer)
{
    if (m_buffer && ReadMode() && !WriteMode()) m_buffer->SeekFromStart(0);
}

ON_BinaryArchiveBuffer::~ON_BinaryArchiveBuffer() = default;

std::uint64_t ON_BinaryArchiveBuffer::CurrentPosition() const
{
    return m_buffer ? m_buffer->CurrentPosition() : 0;
}

bool ON_BinaryArchiveBuffer::SeekFromCurrentPosition(std::int64_t offset)
{
    return m_buffer && m_buffer->SeekFromCurrentPosition(offset);
}

bool ON_BinaryArchiveBuffer::SeekFromStart(std::uint64_t offset)
{
    return m_buffer && m_buffer->SeekFromStart(static_cast<std::int64_t>(offset));
}

bool ON_BinaryArchiveBuffer::AtEnd() const
{
    return !m_buffer || m_buffer->AtEnd();
}

std::uint64_t ON_BinaryArchiveBuffer::StreamLength() const
{
    return m_buffer ? m_buffer->Size() : 0;
}

size_t ON_BinaryArchiveBuffer::Read(size_t count, void* buffer)
{
    return m_buffer ? static_cast<size_t>(m_buffer->Read(count, buffer)) : 0;
}

size_t ON_BinaryArchiveBuffer::Write(size_t count, const void* buffer)
{
    return m_buffer ? static_cast<size_t>(m_buffer->Write(count, buffer)) : 0;
}

bool ON_BinaryArchiveBuffer::Flush()
{
    return m_buffer != nullptr;
}
