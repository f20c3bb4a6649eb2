#include "kyhlr/HLRProjectedTriangleEdge.h"

#include <cmath>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRProjectedTriangle.h"

namespace KyHLR {

HLRProjectedTriangleEdge::HLRProjectedTriangleEdge(HLRProjectedTriangleVertex const* start,
                                                   HLRProjectedTriangleVertex const* end, HLRProjectedTriangle const* left,
                                                   HLRProjectedTriangle const* right)
    : m_pStart(start), m_pEnd(end), m_pLeft(left), m_pRight(right)
{
}

void HLRProjectedTriangleEdge::hideFromTo(double from, double to)
{
    double const w = HLRIntervals::kHalfWidth;
    if (std::fabs(from - to) < w) return;
    if (from < w && std::fabs(1.0 - to) < w) {
        m_bAllHidden = true;
        return;
    }
    m_hiddenIntervals.insert({from, to, w, w});
}

HLRVector2D HLRProjectedTriangleEdge::coordinate2DAt(double t) const
{
    return m_pStart->m_screen * (1.0 - t) + m_pEnd->m_screen * t;
}

HLRVector3D HLRProjectedTriangleEdge::coordinate3DAt(double t) const
{
    HLRVector3D const& s = m_pStart->m_view;
    HLRVector3D const& e = m_pEnd->m_view;
    return {(1.0 - t) * s.x() + t * e.x(), (1.0 - t) * s.y() + t * e.y(), (1.0 - t) * s.z() + t * e.z()};
}

HLRBox2D HLRProjectedTriangleEdge::setBoundingBox2D()
{
    HLRBox2D box;
    box.add(m_pStart->m_screen);
    box.add(m_pEnd->m_screen);
    m_box2D.setFromBox(box);
    return box;
}

HLRBox3D HLRProjectedTriangleEdge::setBoundingBox3D()
{
    HLRBox3D box;
    box.add(m_pStart->m_view);
    box.add(m_pEnd->m_view);
    m_box3D.setFromBox(box);
    return box;
}

namespace {

int facingBits(int left, int right)
{
    int const front = HLRProjectedTriangle::FACING_FRONT, back = HLRProjectedTriangle::FACING_BACK;
    if (left == front && right == back) return HLREdgeKinds::LEFT_FACE_FRONT;
    if (left == back && right == front) return HLREdgeKinds::RIGHT_FACE_FRONT;
    return 0;
}

double dot(double const* a, double const* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

double HLRProjectedTriangleEdge::creaseThreshold(double creaseAngle)
{
    double const threshold = std::cos(M_PI - creaseAngle);
    if (std::fabs(threshold - 1.0) < 0.001) return 1.1;   // no edge is smooth
    if (std::fabs(threshold + 1.0) < 0.001) return -1.1;  // no edge is sharp
    return threshold;
}

void HLRProjectedTriangleEdge::setType(double creaseAngle) { setTypeByThreshold(creaseThreshold(creaseAngle)); }

void HLRProjectedTriangleEdge::setTypeByThreshold(double threshold)
{
    int const degenerate = HLRProjectedTriangle::FACING_DEGENERATE;
    if (!m_pLeft && !m_pRight)
        throw HLRError("HLRProjectedTriangleEdge::setType(): Invalid path", "HLRProjectedTriangleEdge", 141);
    int const left = m_pLeft ? m_pLeft->facing() : degenerate;
    int const right = m_pRight ? m_pRight->facing() : degenerate;
    if (left == degenerate || right == degenerate) {
        // A missing or degenerate side counts as facing away from the other side.
        int const other = left == degenerate ? right : left;
        int bits = BOUNDARY_EDGE;
        if (other != degenerate) {
            bool const leftFront = left == degenerate ? other != HLRProjectedTriangle::FACING_FRONT : left == HLRProjectedTriangle::FACING_FRONT;
            bits |= leftFront ? LEFT_FACE_FRONT : RIGHT_FACE_FRONT;
        }
        m_type = bits;
        return;
    }
    double const* nL = m_pLeft->normal();
    double const* nR = m_pRight->normal();
    HLRVector3D const& s = m_pStart->m_view;
    HLRVector3D const& t = m_pEnd->m_view;
    double const e[3] = {t.x() - s.x(), t.y() - s.y(), t.z() - s.z()};
    double const cosine = dot(nL, nR) / (std::sqrt(dot(nL, nL)) * std::sqrt(dot(nR, nR)));
    double const cross[3] = {nR[1] * nL[2] - nR[2] * nL[1], nR[2] * nL[0] - nR[0] * nL[2], nR[0] * nL[1] - nR[1] * nL[0]};
    bool const concave = dot(cross, e) > 1e-12;
    int shape;
    if (threshold <= cosine)
        shape = concave ? CONCAVE_TEND_EDGE : CONVEX_TEND_EDGE;
    else
        shape = concave ? (CONCAVE_TEND_EDGE | CONCAVE_SHARP_EDGE) : (CONVEX_TEND_EDGE | CONVEX_SHARP_EDGE);
    m_type = facingBits(left, right) | shape;
}

}  // namespace KyHLR
