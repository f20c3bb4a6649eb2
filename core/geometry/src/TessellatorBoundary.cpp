/*
 * Represents one side of a tessellation cell and decides whether it is straight enough to keep.
 * Neighbouring cells can share a boundary, so its midpoint and its straightness result are stored
 * here and serve both. The straightness test reads the border control points from the patch of the
 * linked cell.
 */
#include "kygeometry/TessellatorBoundary.h"

#include <boost/container/small_vector.hpp>
#include <cmath>

#include "kygeometry/BezierCurveFormulas.h"
#include "kygeometry/TessellatorFactory.h"

namespace Ky::Tessellator {

Boundary::Boundary(Vertex* start, Vertex* end) : m_start(start), m_end(end)
{
    start->SetBoundary(this);
    end->SetBoundary(this);
    // Type 2 marks a VertexDegen, which is what permits the casts. Two ends with the same core are
    // the same point in space, so the side has no length.
    if (start->GetType() == 2 && end->GetType() == 2 &&
        static_cast<VertexDegen const*>(start)->m_core == static_cast<VertexDegen const*>(end)->m_core)
        m_type = Degenerate;
}

void Boundary::Split(Factory& factory, ON_2dPoint const& uv)
{
    // The second cell along a shared side gets the existing halves, so both use the same midpoint.
    if (m_children[0] || m_children[1]) return;
    Vertex* mid = factory.CreateGridVertex(uv);
    m_children[0] = factory.CreateBoundary(m_start, mid);
    m_children[1] = factory.CreateBoundary(mid, m_end);
    // Parts of a straight side are straight to the same tolerance and need no test of their own.
    if (m_type == Straight)
        for (Boundary* child : m_children) {
            child->m_type = Straight;
            child->m_straightTolerance = m_straightTolerance;
        }
}

int Boundary::TestStraight(double tolerance)
{
    // Curved and Degenerate are final, while Straight holds for its own tolerance or a looser one.
    // A side found straight at 0.01 is tested again for 0.001 but not for 0.1.
    if (m_type == Curved || m_type == Degenerate || (m_type == Straight && !(tolerance < m_straightTolerance)))
        return m_type;
    if (!m_cell || !m_cell->m_node || !m_cell->m_node->m_bez) return m_type;
    ON_SurfaceTreeNode const& node = *m_cell->m_node;
    ON_BezierSurface const& patch = *node.m_bez;
    const ON_2dPoint s = m_start->m_uv, e = m_end->m_uv;
    // Along v: the first or last column in u, whichever side of the node the boundary lies on.
    const int along = std::fabs(s.x - e.x) < std::fabs(s.y - e.y) ? 1 : 0;
    const int across = 1 - along;
    // Picks the last row if the side lies at or above the middle of the node: for a range of 0 to
    // 1, a side at 1 takes index order - 1 and a side at 0 takes index 0.
    const int fixed = node.m_domain[across].Mid() <= s[across] ? patch.Order(across) - 1 : 0;
    const int count = patch.Order(along);
    boost::container::small_vector<ON_3dPoint, 32> points;
    boost::container::small_vector<double, 32> weights;
    bool unitWeights = true;
    for (int k = 0; k < count; ++k) {
        const int i = along ? fixed : k, j = along ? k : fixed;
        if (patch.IsRational()) {
            ON_4dPoint p;
            patch.GetCV(i, j, p);
            points.emplace_back(p.x, p.y, p.z);
            weights.push_back(p.w);
            unitWeights = unitWeights && p.w == 1.0;
        } else {
            ON_3dPoint p;
            patch.GetCV(i, j, p);
            points.push_back(p);
        }
    }
    // Weights that are all 1 change nothing, so the curve is passed on like a non-rational one.
    if (unitWeights) weights.clear();
    double deviation = 0.0;
    if (IsBezierCurveLinear(tolerance, points, weights, deviation, 1.0)) {
        m_type = Straight;
        m_straightTolerance = tolerance;
    } else {
        m_type = Curved;
    }
    return m_type;
}

}  // namespace Ky::Tessellator
