#pragma once
// A read-only 3dm archive over a byte block in memory (not owned), as the loader plug-in hands it back.
#include <cstddef>
#include <cstdint>

#include "opennurbs.h"

namespace Ky {

class BinaryArchiveReader : public ON_BinaryArchive {
public:
    BinaryArchiveReader(const unsigned char* block, size_t size);
    ~BinaryArchiveReader() override;

    std::uint64_t CurrentPosition() const override;
    bool SeekFromCurrentPosition(std::int64_t offset) override;
    bool SeekFromStart(std::uint64_t offset) override;
    bool AtEnd() const override;

protected:
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t count, const void* buffer) override;
    bool Flush() override;

private:
    const unsigned char* m_block;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace Ky
