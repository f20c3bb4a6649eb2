#pragma once
#include <cstdint>

#include "kyhlr/HLRBox.h"

namespace KyHLR {

// A box squeezed into two 32-bit codes: x in bits 21-31, y in bits 10-20, z in bits 0-9; the top bit of each
// field is a guard bit, so that one subtraction and one mask compare all three axes at once.
class HLRBoundingBox {
public:
    static constexpr std::uint32_t GUARD_MASK = 0x80100200u;
    static constexpr std::uint32_t UNSET_CODE = 0x7FEFFDFFu;

    // No virtual destructor: boxes are members of every triangle and edge and are never deleted through a base
    // pointer, and eight bytes less per box keep the model's arrays smaller.

    bool overlaps(HLRBoundingBox const& b) const
    {
        return ((m_maxCode - b.m_minCode) & GUARD_MASK) == 0 && ((b.m_maxCode - m_minCode) & GUARD_MASK) == 0;
    }
    static std::uint32_t xField(std::uint32_t code) { return code >> 21; }
    static std::uint32_t yField(std::uint32_t code) { return (code >> 10) & 0x7FFu; }
    static std::uint32_t zField(std::uint32_t code) { return code & 0x3FFu; }

    std::uint32_t m_minCode = UNSET_CODE;
    std::uint32_t m_maxCode = UNSET_CODE;
};

// The process-wide frame against which boxes are coded.
template <class Box, int N>
struct HLRCodingFrame {
    Box box;
    double margin = 0.0;
    double scale[N] = {};
};

using HLRCodingFrame2D = HLRCodingFrame<HLRBox2D, 2>;
using HLRCodingFrame3D = HLRCodingFrame<HLRBox3D, 3>;

void setFrame2D(HLRBox2D const& box);
void setFrame3D(HLRBox3D const& box);
HLRCodingFrame2D const& frame2D();
HLRCodingFrame3D const& frame3D();

class HLRBoundingBox2D : public HLRBoundingBox {
public:
    HLRBoundingBox2D() = default;
    HLRBoundingBox2D(HLRVector2D const& low, HLRVector2D const& high);
    void setFromBox(HLRBox2D const& box);
};

class HLRBoundingBox3D : public HLRBoundingBox {
public:
    HLRBoundingBox3D() = default;
    HLRBoundingBox3D(HLRVector3D const& low, HLRVector3D const& high);
    void setFromBox(HLRBox3D const& box);
};

class HLRBoundingBoxHolder2D {
public:
    virtual ~HLRBoundingBoxHolder2D() = default;
    virtual HLRBox2D setBoundingBox2D() = 0;
    HLRBoundingBox2D m_box2D;
};

class HLRBoundingBoxHolder3D {
public:
    virtual ~HLRBoundingBoxHolder3D() = default;
    virtual HLRBox3D setBoundingBox3D() = 0;
    HLRBoundingBox3D m_box3D;
};

}  // namespace KyHLR
