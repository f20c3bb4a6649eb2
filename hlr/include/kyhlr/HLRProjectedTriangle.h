#pragma once
#include <cstdint>

#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRProjectedTriangleVertex.h"

namespace KyHLR {

struct HLRTriangle;

// A projected triangle with its plane in VC and its facing; it hides edges by the occlusion tests. It stands for
// the source triangle at its own position in the triangle data, so it holds no pointer to it. Its corners are
// positions in one vertex array, and the plane constant is worked out from the normal when asked: 80 bytes
// instead of 96.
class HLRProjectedTriangle final : public HLRHidingObject {
public:
    static constexpr int FACING_BACK = 0;
    static constexpr int FACING_FRONT = 1;
    static constexpr int FACING_DEGENERATE = 2;

    HLRProjectedTriangle() = default;

    void hide(HLRProjectedTriangleEdge& edge) override;
    void setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D) override;

    // The corners base[a], base[b] and base[c], in the order of the source triangle.
    void setVertices(HLRProjectedTriangleVertex const* base, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Plane normal, plane constant and facing; the view direction is −z when orthographic, else the centroid.
    void setPlaneAndFacing(bool orthographic);

    HLRProjectedTriangleVertex const* vertex(int i) const { return m_pVertexBase + m_iVertices[i]; }
    double const* normal() const { return m_normal; }
    // Normal · first vertex (VC); 0 without vertices.
    double planeConstant() const
    {
        if (!m_pVertexBase) return 0.0;
        HLRVector3D const& p0 = vertex(0)->m_view;
        return m_normal[0] * p0.x() + m_normal[1] * p0.y() + m_normal[2] * p0.z();
    }
    int facing() const { return m_facing; }
    bool isNearClipped() const { return m_bNearClipped; }

private:
    void hideOrthographic(HLRProjectedTriangleEdge& edge) const;
    void hidePerspective(HLRProjectedTriangleEdge& edge) const;

    HLRProjectedTriangleVertex const* m_pVertexBase = nullptr;
    std::uint32_t m_iVertices[3] = {};
    std::int8_t m_facing = FACING_DEGENERATE;  // beside the positions, where they cost no padding
    bool m_bNearClipped = false;
    double m_normal[3] = {};
};

}  // namespace KyHLR
