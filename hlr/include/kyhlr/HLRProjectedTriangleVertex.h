#pragma once
#include <cstdint>

#include "kyhlr/HLRVector.h"

namespace KyHLR {

struct HLRTriangleVertex;

// A projected vertex: its screen point (SC x/w, y/w), screen depth (SC z/w) and view point (VC).
struct HLRProjectedTriangleVertex {
    HLRTriangleVertex const* m_pSource = nullptr;  // none for a free-edge point
    HLRVector2D m_screen;
    double m_dDepth = 0.0;
    HLRVector3D m_view;
    std::uint32_t m_index = 0;
};

}  // namespace KyHLR
