#pragma once
// Float voxel values to 16-bit colour-table codes and back.
#include <cstdint>

class ON_Interval;

namespace Ky {

class VoxelPrimitiveQuantizer {
public:
    virtual ~VoxelPrimitiveQuantizer() = default;
    // True when the codes fit in 8 bits (the display then keeps byte copies).
    virtual bool IsByteQuantizer() const = 0;
    virtual unsigned short Quantize(float value) const = 0;
    virtual float DeQuantize(unsigned short code) const = 0;
    virtual unsigned long long GetChangedCount() const = 0;
};

// A closed float range mapped linearly onto the codes 0..65535, in single precision.
class VoxelPrimitiveQuantizerLinear : public VoxelPrimitiveQuantizer {
public:
    VoxelPrimitiveQuantizerLinear() = default;
    VoxelPrimitiveQuantizerLinear(const VoxelPrimitiveQuantizerLinear&) = default;
    VoxelPrimitiveQuantizerLinear(VoxelPrimitiveQuantizerLinear&&) = default;
    VoxelPrimitiveQuantizerLinear& operator=(const VoxelPrimitiveQuantizerLinear&) = default;
    VoxelPrimitiveQuantizerLinear& operator=(VoxelPrimitiveQuantizerLinear&&) = default;

    // halfStep widens the range by half a code at each end, so that its ends become the centres
    // of codes 0 and 65535. Throws "invalid range" for a reversed range or an end that is not a
    // finite float; nothing changes then.
    void SetRange(const ON_Interval& range, bool halfStep);
    ON_Interval GetRange() const;

    bool IsByteQuantizer() const override { return false; }
    unsigned short Quantize(float value) const override;
    float DeQuantize(unsigned short code) const override;
    unsigned long long GetChangedCount() const override { return m_nChangedCount; }

private:
    float m_min = 0.0f;
    float m_max = 1.0f;
    float m_width = 1.0f;
    float m_scale = 65536.0f;
    std::uint64_t m_nChangedCount = 0;
};

}  // namespace Ky
