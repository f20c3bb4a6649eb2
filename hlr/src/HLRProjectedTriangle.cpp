/*
 * Ties a triangle to three entries of a shared vertex array, derives its facing and boxes from
 * them, and passes edges to the hiding routine for the projection mode. Vertices have to be set
 * before the other steps read them. The mode and near region come from one shared hiding context,
 * but setPlaneAndFacing() takes the mode as an argument, which has to agree with it.
 */
#include "kyhlr/HLRProjectedTriangle.h"

#include <cmath>

#include "kyhlr/HLRHidingContext.h"

namespace KyHLR {

static_assert(sizeof(void*) != 8 || sizeof(HLRProjectedTriangle) == 56, "the triangle array's size is planned on it");

HLRHidingContext& hidingContext()
{
    static HLRHidingContext context;
    return context;
}

void HLRProjectedTriangle::setVertices(HLRProjectedTriangleVertex const* base, std::uint32_t a, std::uint32_t b,
                                       std::uint32_t c)
{
    m_pVertexBase = base;
    m_iVertices[0] = a;
    m_iVertices[1] = b;
    m_iVertices[2] = c;
}

void HLRProjectedTriangle::setPlaneAndFacing(bool orthographic)
{
    HLRVector3D const& p0 = vertex(0)->m_view;
    HLRVector3D const& p1 = vertex(1)->m_view;
    HLRVector3D const& p2 = vertex(2)->m_view;
    std::array<double, 3> const normalVC = normal();
    // Line of sight: straight down -z when orthographic, otherwise from the eye at the origin to
    // the centroid.
    double const direction[3] = {orthographic ? 0.0 : (p0.x() + p1.x() + p2.x()) / 3,
                                 orthographic ? 0.0 : (p0.y() + p1.y() + p2.y()) / 3,
                                 orthographic ? -1.0 : (p0.z() + p1.z() + p2.z()) / 3};
    double const n = std::sqrt(normalVC[0] * normalVC[0] + normalVC[1] * normalVC[1] + normalVC[2] * normalVC[2]);
    // Without a usable normal there is no cosine, so m_facing keeps its earlier value.
    if (!(n > 0.0)) return;
    double const d = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    double const cosine =
        (normalVC[0] * direction[0] + normalVC[1] * direction[1] + normalVC[2] * direction[2]) / (n * d);
    // Normal (0, 0, 2) against direction (0, 0, -1) gives -1, so front. An edge-on triangle gives
    // 0 and counts as back.
    m_facing = static_cast<std::int8_t>(cosine < -1e-12 ? FACING_FRONT : FACING_BACK);
}

void HLRProjectedTriangle::setBoundingBoxes(HLRBox2D& box2D, HLRBox3D& box3D)
{
    HLRBox2D b2;
    HLRBox3D b3;
    for (int k = 0; k < 3; ++k) {
        HLRProjectedTriangleVertex const* v = vertex(k);
        b2.add(v->m_screen);
        b3.add(v->m_view);
    }
    m_box2D.setFromBox(b2);
    m_box3D.setFromBox(b3);
    HLRHidingContext const& context = hidingContext();
    // The test needs m_box3D filled in above. The flag is only raised here, not cleared.
    if (!context.orthographic && m_box3D.overlaps(context.nearRegion)) m_bNearClipped = true;
    box2D.add(b2);
    box3D.add(b3);
}

void HLRProjectedTriangle::hide(HLRProjectedTriangleEdge& edge)
{
    if (hidingContext().orthographic)
        hideOrthographic(edge);
    else
        hidePerspective(edge);
}

}  // namespace KyHLR
