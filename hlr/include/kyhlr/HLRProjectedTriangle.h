#pragma once
#include "kyhlr/HLRHidingObject.h"
#include "kyhlr/HLRProjectedTriangleVertex.h"

namespace KyHLR {

struct HLRTriangle;

// A projected triangle with its plane in VC and its facing; it hides edges by the occlusion tests. It stands for
// the source triangle at its own position in the triangle data, so it holds no pointer to it.
class HLRProjectedTriangle final : public HLRHidingObject {
public:
    static constexpr int FACING_BACK = 0;
    static constexpr int FACING_FRONT = 1;
    static constexpr int FACING_DEGENERATE = 2;

    HLRProjectedTriangle() = default;

    void hide(HLRProjectedTriangleEdge& edge) override;
    void setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D) override;

    void setVertices(HLRProjectedTriangleVertex const* a, HLRProjectedTriangleVertex const* b,
                     HLRProjectedTriangleVertex const* c);
    // Plane normal, plane constant and facing; the view direction is −z when orthographic, else the centroid.
    void setPlaneAndFacing(bool orthographic);

    HLRProjectedTriangleVertex const* vertex(int i) const { return m_pVertices[i]; }
    double const* normal() const { return m_normal; }
    double planeConstant() const { return m_dPlaneConstant; }
    int facing() const { return m_facing; }
    bool isNearClipped() const { return m_bNearClipped; }

private:
    void hideOrthographic(HLRProjectedTriangleEdge& edge) const;
    void hidePerspective(HLRProjectedTriangleEdge& edge) const;

    HLRProjectedTriangleVertex const* m_pVertices[3] = {};
    double m_normal[3] = {};
    double m_dPlaneConstant = 0.0;
    int m_facing = FACING_DEGENERATE;
    bool m_bNearClipped = false;  // next to the facing, where it costs no padding
};

}  // namespace KyHLR
