#pragma once
#include <array>
#include <cstdint>

#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRProjectedTriangleVertex.h"

namespace KyHLR {

struct HLRTriangle;

// A projected triangle with its plane in VC and its facing; it hides edges by the occlusion tests. It stands for
// the source triangle at its own position in the triangle data, so it holds no pointer to it. Its corners are
// positions in one vertex array; the normal and the plane constant are worked out from the corners when asked, by
// the same expressions, so they come out the same bit for bit: 56 bytes instead of 96. The occlusion test asks for
// the normal only for the few candidates that pass its side tests, and it has the corners loaded by then.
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
    // (p1 − p0) × (p2 − p0) in VC; 0 without vertices.
    std::array<double, 3> normal() const
    {
        if (!m_pVertexBase) return {};
        HLRVector3D const& p0 = vertex(0)->m_view;
        HLRVector3D const& p1 = vertex(1)->m_view;
        HLRVector3D const& p2 = vertex(2)->m_view;
        double const u[3] = {p1.x() - p0.x(), p1.y() - p0.y(), p1.z() - p0.z()};
        double const v[3] = {p2.x() - p0.x(), p2.y() - p0.y(), p2.z() - p0.z()};
        return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    }
    // Normal · first vertex (VC); 0 without vertices.
    double planeConstant() const { return planeConstant(normal()); }
    double planeConstant(std::array<double, 3> const& n) const
    {
        if (!m_pVertexBase) return 0.0;
        HLRVector3D const& p0 = vertex(0)->m_view;
        return n[0] * p0.x() + n[1] * p0.y() + n[2] * p0.z();
    }
    int facing() const { return m_facing; }
    // True when the triangle hides no edge at all in an orthographic view (a side too short, or its plane seen
    // edge-on), as its occlusion test finds for each edge in turn.
    bool hidesNothingOrthographic() const;
    bool isNearClipped() const { return m_bNearClipped; }

private:
    void hideOrthographic(HLRProjectedTriangleEdge& edge) const;
    void hidePerspective(HLRProjectedTriangleEdge& edge) const;

    HLRProjectedTriangleVertex const* m_pVertexBase = nullptr;
    std::uint32_t m_iVertices[3] = {};
    std::int8_t m_facing = FACING_DEGENERATE;  // beside the positions, where they cost no padding
    bool m_bNearClipped = false;
};

}  // namespace KyHLR
