#pragma once
#include <cstdint>

namespace KyHLR {

class HLRProjectedTriangle;

// Elements and windows are objects with a coded 2D box; the key on an axis is that axis's field of a code.
struct HLRWindowQueryTraits {
    using Element = HLRProjectedTriangle*;

    template <class Object>
    static std::uint32_t minCode(Object const* o)
    {
        return o->m_box2D.m_minCode;
    }
    template <class Object>
    static std::uint32_t maxCode(Object const* o)
    {
        return o->m_box2D.m_maxCode;
    }
    static std::int16_t key(std::uint32_t code, int axis)
    {
        if (axis == 1) return static_cast<std::int16_t>((code & 0x001FFC00u) >> 10);
        return static_cast<std::int16_t>(static_cast<std::int32_t>(code & 0xFFE00000u) >> 21);
    }
};

}  // namespace KyHLR
