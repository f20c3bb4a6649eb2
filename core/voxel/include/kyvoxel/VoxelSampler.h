#pragma once
// The interface through which slice images read a voxel source cell by cell.
#include <array>
#include <cstdint>

namespace Ky {

class VoxelSamplerBase {
public:
    VoxelSamplerBase();
    // A copy is another sampler: caches keyed on the serial must not mistake it for its source.
    VoxelSamplerBase(const VoxelSamplerBase&);
    VoxelSamplerBase& operator=(const VoxelSamplerBase&) { return *this; }
    virtual ~VoxelSamplerBase() = 0;

    // Unique per object and never reused in the process.
    std::uint64_t GetSerial() const { return m_serial; }

private:
    std::uint64_t m_serial;
};

template <class V>
class VoxelSampler : public VoxelSamplerBase {
public:
    // key = x | y << 21 | z << 42
    virtual V Sampling(std::uint64_t key) const = 0;
    virtual V Sampling(std::array<int, 3>& cell) const = 0;
};

}  // namespace Ky
