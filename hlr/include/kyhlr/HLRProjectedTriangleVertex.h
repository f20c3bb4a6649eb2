#pragma once
#include <cstdint>

#include "kyhlr/HLRVector.h"

namespace KyHLR {

// A projected vertex: its screen point (SC x/w, y/w) and view point (VC). Its position in its owner's array is
// that of its source vertex, whose array may be released once projected; nothing reads the screen depth, so it is
// not kept. 48 bytes.
struct HLRProjectedTriangleVertex {
    HLRVector2D m_screen;
    HLRVector3D m_view;
    std::uint32_t m_index = 0;
};

static_assert(sizeof(HLRProjectedTriangleVertex) == 48, "the projected vertex grew");

}  // namespace KyHLR
