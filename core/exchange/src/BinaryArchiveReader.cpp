/*
 * Serves an openNURBS archive from a caller's memory block, with one position that reads and seeks
 * share. Every move is checked first, so the position stays between 0 and the block size, and a
 * refused call leaves it unchanged.
 */
#include "BinaryArchiveReader.h"

#include <cstring>

namespace Ky {

// A null block counts as empty whatever size comes with it.
BinaryArchiveReader::BinaryArchiveReader(const unsigned char* block, size_t size)
    : ON_BinaryArchive(ON::read3dm), m_block(block), m_size(block ? size : 0)
{
}

BinaryArchiveReader::~BinaryArchiveReader() = default;

std::uint64_t BinaryArchiveReader::CurrentPosition() const
{
    return m_position;
}

bool BinaryArchiveReader::SeekFromCurrentPosition(std::int64_t offset)
{
    // Compared without forming the sum, so that no offset can wrap around.
    if (offset < 0) {
        // Adding 1 before negating keeps the smallest int64 from overflowing; for -5 this gives 4
        // + 1 = 5.
        const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        if (back > m_position) return false;
        m_position -= static_cast<size_t>(back);
        return true;
    }
    if (static_cast<std::uint64_t>(offset) > m_size - m_position) return false;
    m_position += static_cast<size_t>(offset);
    return true;
}

bool BinaryArchiveReader::SeekFromStart(std::uint64_t offset)
{
    if (offset > m_size) return false;
    m_position = static_cast<size_t>(offset);
    return true;
}

bool BinaryArchiveReader::AtEnd() const
{
    return ReadMode() && m_position == m_size;
}

size_t BinaryArchiveReader::Read(size_t count, void* buffer)
{
    // All or nothing: with 3 bytes left, a request for 4 copies none.
    if (count == 0 || !buffer || count > m_size - m_position) return 0;
    std::memcpy(buffer, m_block + m_position, count);
    m_position += count;
    return count;
}

size_t BinaryArchiveReader::Write(size_t, const void*)
{
    return 0;
}

bool BinaryArchiveReader::Flush()
{
    return true;
}

}  // namespace Ky
