#pragma once
#include "kyhlr/HLRVector.h"

namespace KyHLR {

// A projected vertex: its screen point (SC x/w, y/w) and view point (VC). Its position in its owner's array is
// that of its source vertex, whose array may be released once projected, so it keeps no index of its own; nothing
// reads the screen depth, so it is not kept either. 40 bytes.
struct HLRProjectedTriangleVertex {
    HLRVector2D m_screen;
    HLRVector3D m_view;
};

static_assert(sizeof(HLRProjectedTriangleVertex) == 40, "the projected vertex grew");

}  // namespace KyHLR
