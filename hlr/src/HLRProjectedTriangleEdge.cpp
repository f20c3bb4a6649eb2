/*
 * Describes an edge by vertex and triangle indices into shared arrays, classifies it by how its
 * neighbouring triangles face and meet, and records which stretches are hidden. Positions run from
 * 0 at the start vertex to 1 at the end. The arrays are borrowed until the first partial stretch
 * is hidden; from then on the edge owns a private set. Triangle facings must be known before the
 * type is set.
 */
#include "kyhlr/HLRProjectedTriangleEdge.h"

#include <cmath>

#include "kyhlr/HLRError.h"
#include "kyhlr/HLRProjectedTriangle.h"

namespace KyHLR {

HLRProjectedTriangleEdge::HLRProjectedTriangleEdge(HLRProjectedEdgeArrays const* arrays, std::uint32_t start,
                                                   std::uint32_t end, std::uint32_t left, std::uint32_t right)
    : m_pArrays(arrays), m_iStart(start), m_iEnd(end), m_iLeft(left), m_iRight(right)
{
}

// An owned set is duplicated and a borrowed pointer is passed on, so two edges never delete the
// same arrays.
HLRProjectedTriangleEdge::HLRProjectedTriangleEdge(HLRProjectedTriangleEdge const& other)
    : HLRHiddenObject(other),
      HLRValidityObservable(other),
      m_bAllHidden(other.m_bAllHidden),
      m_type(other.m_type),
      m_pArrays(other.m_bOwnArrays ? new HLRProjectedEdgeArrays(*other.m_pArrays) : other.m_pArrays),
      m_iStart(other.m_iStart),
      m_iEnd(other.m_iEnd),
      m_iLeft(other.m_iLeft),
      m_iRight(other.m_iRight)
{
    m_bOwnArrays = other.m_bOwnArrays;
}

HLRProjectedTriangleEdge& HLRProjectedTriangleEdge::operator=(HLRProjectedTriangleEdge const& other)
{
    if (this == &other) return *this;
    // Copying before the delete below means a failed allocation leaves this edge unchanged.
    HLRProjectedEdgeArrays const* const arrays =
        other.m_bOwnArrays ? new HLRProjectedEdgeArrays(*other.m_pArrays) : other.m_pArrays;
    delete ownArrays();
    HLRHiddenObject::operator=(other);
    HLRValidityObservable::operator=(other);
    m_bAllHidden = other.m_bAllHidden;
    m_bOwnArrays = other.m_bOwnArrays;
    m_type = other.m_type;
    m_pArrays = arrays;
    m_iStart = other.m_iStart;
    m_iEnd = other.m_iEnd;
    m_iLeft = other.m_iLeft;
    m_iRight = other.m_iRight;
    return *this;
}

HLRProjectedTriangleEdge::~HLRProjectedTriangleEdge()
{
    delete ownArrays();
}

void HLRProjectedTriangleEdge::hideFromTo(double from, double to)
{
    double const w = HLRIntervals::kHalfWidth;
    if (std::fabs(from - to) < w) return;
    // A stretch that covers the edge to within the tolerance needs only the flag, not private
    // arrays.
    if (from < w && std::fabs(1.0 - to) < w) {
        m_bAllHidden = true;
        return;
    }
    if (!m_bOwnArrays) {
        // The private set keeps the vertex and triangle pointers and starts with no hidden
        // intervals. Inserting into the borrowed set instead would affect whatever else uses it.
        m_pArrays = new HLRProjectedEdgeArrays{m_pArrays->m_pVertices, m_pArrays->m_pTriangles, {}};
        m_bOwnArrays = true;
    }
    ownArrays()->m_hidden.insert({from, to, w, w});
}

HLRVector2D HLRProjectedTriangleEdge::coordinate2DAt(double t) const
{
    // Linear on the screen, so under perspective the same t generally means a different point than
    // in coordinate3DAt().
    return startVertex()->m_screen * (1.0 - t) + endVertex()->m_screen * t;
}

HLRVector3D HLRProjectedTriangleEdge::coordinate3DAt(double t) const
{
    HLRVector3D const& s = startVertex()->m_view;
    HLRVector3D const& e = endVertex()->m_view;
    return {(1.0 - t) * s.x() + t * e.x(), (1.0 - t) * s.y() + t * e.y(), (1.0 - t) * s.z() + t * e.z()};
}

HLRBox2D HLRProjectedTriangleEdge::setBoundingBox2D()
{
    HLRBox2D box;
    box.add(startVertex()->m_screen);
    box.add(endVertex()->m_screen);
    m_box2D.setFromBox(box);
    return box;
}

HLRBox3D HLRProjectedTriangleEdge::setBoundingBox3D()
{
    HLRBox3D box;
    box.add(startVertex()->m_view);
    box.add(endVertex()->m_view);
    m_box3D.setFromBox(box);
    return box;
}

namespace {

int facingBits(int left, int right)
{
    int const front = HLRProjectedTriangle::FACING_FRONT, back = HLRProjectedTriangle::FACING_BACK;
    // An edge gets a bit only where a front and a back triangle meet; two of the same facing give
    // 0.
    if (left == front && right == back) return HLREdgeKinds::LEFT_FACE_FRONT;
    if (left == back && right == front) return HLREdgeKinds::RIGHT_FACE_FRONT;
    return 0;
}

double dot(double const* a, double const* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

double HLRProjectedTriangleEdge::creaseThreshold(double creaseAngle)
{
    // Turns the angle between the faces into a cosine between their normals: 120 degrees gives
    // cos(60) = 0.5, so normals up to 60 degrees apart count as smooth.
    double const threshold = std::cos(M_PI - creaseAngle);
    // Values near either end move outside [-1, 1], so rounding in a cosine can't change the
    // outcome: an angle of pi gives 1.1, an angle of 0 gives -1.1.
    if (std::fabs(threshold - 1.0) < 0.001) return 1.1;   // no edge is smooth
    if (std::fabs(threshold + 1.0) < 0.001) return -1.1;  // no edge is sharp
    return threshold;
}

void HLRProjectedTriangleEdge::setType(double creaseAngle)
{
    setTypeByThreshold(creaseThreshold(creaseAngle));
}

void HLRProjectedTriangleEdge::setTypeByThreshold(double threshold)
{
    int const degenerate = HLRProjectedTriangle::FACING_DEGENERATE;
    HLRProjectedTriangle const* const pLeft = leftTriangle();
    HLRProjectedTriangle const* const pRight = rightTriangle();
    if (!pLeft && !pRight)
        throw HLRError("HLRProjectedTriangleEdge::setType(): Invalid path", "HLRProjectedTriangleEdge", 141);
    int const left = pLeft ? pLeft->facing() : degenerate;
    int const right = pRight ? pRight->facing() : degenerate;
    if (left == degenerate || right == degenerate) {
        // A missing or degenerate side counts as facing away from the other side.
        int const other = left == degenerate ? right : left;
        int bits = BOUNDARY_EDGE;
        if (other != degenerate) {
            // With the left side missing, a back-facing right triangle gives LEFT_FACE_FRONT and a
            // front-facing one RIGHT_FACE_FRONT.
            bool const leftFront = left == degenerate ? other != HLRProjectedTriangle::FACING_FRONT
                                                      : left == HLRProjectedTriangle::FACING_FRONT;
            bits |= leftFront ? LEFT_FACE_FRONT : RIGHT_FACE_FRONT;
        }
        m_type = bits;
        return;
    }
    std::array<double, 3> const left3 = pLeft->normal(), right3 = pRight->normal();
    double const* nL = left3.data();
    double const* nR = right3.data();
    HLRVector3D const& s = startVertex()->m_view;
    HLRVector3D const& t = endVertex()->m_view;
    double const e[3] = {t.x() - s.x(), t.y() - s.y(), t.z() - s.z()};
    double const cosine = dot(nL, nR) / (std::sqrt(dot(nL, nL)) * std::sqrt(dot(nR, nR)));
    double const cross[3] = {nR[1] * nL[2] - nR[2] * nL[1], nR[2] * nL[0] - nR[0] * nL[2],
                             nR[0] * nL[1] - nR[1] * nL[0]};
    // The sign of nR x nL along the edge tells which way the faces fold, so it depends on the
    // edge's direction: swapping only the end vertices, or only the sides, reverses it. Coplanar
    // faces give 0 and count as convex.
    bool const concave = dot(cross, e) > 1e-12;
    int shape;
    // Sharp edges carry the TEND bit too, so that bit alone doesn't mean smooth.
    if (threshold <= cosine)
        shape = concave ? CONCAVE_TEND_EDGE : CONVEX_TEND_EDGE;
    else
        shape = concave ? (CONCAVE_TEND_EDGE | CONCAVE_SHARP_EDGE) : (CONVEX_TEND_EDGE | CONVEX_SHARP_EDGE);
    m_type = facingBits(left, right) | shape;
}

}  // namespace KyHLR
