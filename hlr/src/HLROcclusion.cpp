// The occlusion tests of a projected triangle T against an edge G, in screen coordinates with VC depths.
#include <algorithm>
#include <cmath>

#include "kyhlr/HLRHidingContext.h"
#include "kyhlr/HLRProjectedTriangle.h"
#include "kyhlr/HLRProjectedTriangleEdge.h"

namespace KyHLR {

namespace {

using V = HLRVector2D;

// The tests below run once per candidate pair, the most frequent calls of the hiding pass: the small helpers are
// kept in line.
#define KY_OCCLUSION_INLINE [[gnu::always_inline]] inline
// Their loops over T's three corners or sides are unrolled: the same operations in the same order, without the
// index arithmetic and the spills of the rolled loops.
#define KY_OCCLUSION_UNROLL _Pragma("GCC unroll 3")

KY_OCCLUSION_INLINE double cross(V const& p, V const& q)
{
    return p.x() * q.y() - p.y() * q.x();
}

KY_OCCLUSION_INLINE V minus(V const& a, V const& b)
{
    return V(a.x() - b.x(), a.y() - b.y());
}

KY_OCCLUSION_INLINE double length(V const& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

// Signed distance of q from the directed line p → r of the given length, positive on its left.
KY_OCCLUSION_INLINE double delta(V const& q, V const& p, V const& r, double length)
{
    return cross(minus(p, q), minus(r, q)) / length;
}

double dot(double const* n, HLRVector3D const& p)
{
    return n[0] * p.x() + n[1] * p.y() + n[2] * p.z();
}

struct Crossing {
    double t;
    double u;
    int side;
};

// T's corners counter-clockwise on the screen, with the lengths of its sides worked out once: every distance from
// a side divides by its length.
struct Corners {
    KY_OCCLUSION_INLINE explicit Corners(HLRProjectedTriangle const& tri)
    {
        bool const front = tri.facing() == HLRProjectedTriangle::FACING_FRONT;
        KY_OCCLUSION_UNROLL
        for (int k = 0; k < 3; ++k) corner[k] = tri.vertex(front ? k : 2 - k);
        KY_OCCLUSION_UNROLL
        for (int k = 0; k < 3; ++k) side[k] = length(minus(r(k), p(k)));
    }
    V const& p(int k) const { return corner[k]->m_screen; }
    V const& r(int k) const { return corner[k == 2 ? 0 : k + 1]->m_screen; }
    double sideLength(int k) const { return side[k]; }
    // A side too short to measure distances from: T hides nothing in an orthographic view.
    bool hasShortSide() const
    {
        KY_OCCLUSION_UNROLL
        for (int k = 0; k < 3; ++k)
            if (side[k] < 1e-12) return true;
        return false;
    }

    HLRProjectedTriangleVertex const* corner[3];
    double side[3];
};

// T's corners and G's end points.
struct Pair : Corners {
    KY_OCCLUSION_INLINE Pair(HLRProjectedTriangle const& tri, HLRProjectedTriangleEdge const& edge) : Corners(tri)
    {
        S = edge.startVertex();
        E = edge.endVertex();
    }
    V const& s() const { return S->m_screen; }
    V const& e() const { return E->m_screen; }
    double edgeLength() const { return length(minus(e(), s())); }
    KY_OCCLUSION_INLINE bool inside(V const& q, double limit) const
    {
        KY_OCCLUSION_UNROLL
        for (int k = 0; k < 3; ++k)
            if (!(delta(q, p(k), r(k), side[k]) >= limit)) return false;
        return true;
    }
    // True when both end points lie outside one side by more than the limit.
    KY_OCCLUSION_INLINE bool edgeOutsideASide(double limit, bool skipShortSides) const
    {
        KY_OCCLUSION_UNROLL
        for (int k = 0; k < 3; ++k) {
            if (skipShortSides && !(side[k] > 1e-12)) continue;
            if (delta(s(), p(k), r(k), side[k]) < -limit && delta(e(), p(k), r(k), side[k]) < -limit) return true;
        }
        return false;
    }
    // True when all three corners lie on one side of G's line, of the given length, beyond the limit.
    KY_OCCLUSION_INLINE bool triangleOnOneSide(double limit, double lengthOfG) const
    {
        int below = 0, above = 0;
        KY_OCCLUSION_UNROLL
        for (HLRProjectedTriangleVertex const* c : corner) {
            double const d = delta(c->m_screen, s(), e(), lengthOfG);
            below += d < -limit;
            above += d > limit;
        }
        return below == 3 || above == 3;
    }
    double zT(Crossing const& c) const
    {
        return (1 - c.u) * corner[c.side]->m_view.z() + c.u * corner[(c.side + 1) % 3]->m_view.z();
    }
    double zG(Crossing const& c) const { return (1 - c.t) * S->m_view.z() + c.t * E->m_view.z(); }

    HLRProjectedTriangleVertex const* S;
    HLRProjectedTriangleVertex const* E;
};

// The plane seen edge-on: T hides nothing in an orthographic view.
bool edgeOn(std::array<double, 3> const& normalVC)
{
    return std::fabs(normalVC[2]) < 1e-12;
}

struct Crossings {
    Crossing first{1.0, 0.0, -1};
    Crossing last{0.0, 0.0, -1};
    bool none() const { return first.t == 1.0 && last.t == 0.0; }
};

Crossings findCrossings(Pair const& g, bool sInside, bool eInside)
{
    Crossings found;
    V const es = g.e() - g.s();
    for (int k = 0; k < 3; ++k) {
        V const rp = g.r(k) - g.p(k);
        double const den = cross(rp, es);
        if (std::fabs(den) <= 1e-12) continue;
        V const ps = g.p(k) - g.s();
        double const u = cross(es, ps) / den;
        double const t = cross(rp, ps) / den;
        if (!(-0.0001 < u && u < 1.0001 && -0.0001 < t && t < 1.0001)) continue;
        Crossing const c{t, u, k};
        if (sInside != eInside && 0.0001 < t && t < 0.9999) {
            found.first = found.last = c;
            break;
        }
        if (t < found.first.t) found.first = c;
        if (t > found.last.t) found.last = c;
    }
    return found;
}

// The screen parameter at which G pierces T's plane, from the signed distances fS and fE of its ends from the plane
// (any measure linear along G in 3D, positive in front). The distances leave out the depth tolerance: an end in front
// by the tolerance alone lies on the plane, and the edge is hidden from that end on. In a perspective view the 3D
// parameter λ maps to the screen parameter λ·wE / ((1 − λ)·wS + λ·wE), with w = −z the ends' depths. G lying in the
// plane pierces it nowhere: the answer then leaves nothing behind it.
KY_OCCLUSION_INLINE double piercing(Pair const& g, double fS, double fE, bool perspective)
{
    double const den = fS - fE;
    if (den == 0.0) return fS > 0 ? 1.0 : 0.0;
    double const lambda = std::clamp(fS / den, 0.0, 1.0);
    if (!perspective) return lambda;
    double const zS = g.S->m_view.z(), zE = g.E->m_view.z();
    double const w = (1 - lambda) * zS + lambda * zE;
    return w < 0 ? std::clamp(lambda * zE / w, 0.0, 1.0) : lambda;
}

// Hides the part of the stretch that lies behind T's plane: all of it when no end is in front, else only the part
// on the far side of the point where G pierces the plane, so that an edge running into a face is drawn up to it.
template <class Piercing>
KY_OCCLUSION_INLINE void hideBehind(HLRProjectedTriangleEdge& edge, double from, double to, bool sFront, bool eFront,
                                    Piercing const& piercingAt)
{
    if (sFront != eFront) {
        double const t = piercingAt();
        if (sFront)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        if (!(from < to)) return;
    }
    edge.hideFromTo(from, to);
}

// Hides the stretch between the crossings unless an examined crossing shows the edge in front, and of that stretch
// only the part behind T's plane.
template <class InFront, class Piercing>
void hideStretch(HLRProjectedTriangleEdge& edge, Pair const& g, Crossings const& c, bool sInside, bool eInside,
                 bool sFront, bool eFront, InFront inFront, Piercing const& piercingAt)
{
    // A crossing that was never found (only one end of the search moved) shows nothing.
    auto const shows = [&](Crossing const& x) { return x.side >= 0 && inFront(g.zT(x), g.zG(x)); };
    if (sInside && eInside) {
        hideBehind(edge, c.first.t, c.last.t, sFront, eFront, piercingAt);
    } else if (eInside) {
        if (eFront && shows(c.first)) return;
        hideBehind(edge, c.first.t, 1.0, sFront, eFront, piercingAt);
    } else if (sInside) {
        if (sFront && shows(c.last)) return;
        hideBehind(edge, 0.0, c.last.t, sFront, eFront, piercingAt);
    } else {
        if (eFront && shows(c.first)) return;
        if (sFront && shows(c.last)) return;
        hideBehind(edge, c.first.t, c.last.t, sFront, eFront, piercingAt);
    }
}

bool whollyInFront(HLRBoundingBox3D const& edge, HLRBoundingBox3D const& tri)
{
    return HLRBoundingBox::zField(edge.m_minCode) >= HLRBoundingBox::zField(tri.m_maxCode);
}

}  // namespace

void HLRProjectedTriangle::hideOrthographic(HLRProjectedTriangleEdge& edge) const
{
    if (!m_box2D.overlaps(edge.m_box2D)) return;
    if (edge.leftTriangle() == this || edge.rightTriangle() == this) return;
    if (whollyInFront(edge.m_box3D, m_box3D)) return;
    Pair const g(*this, edge);
    if (g.hasShortSide()) return;
    if (g.edgeOutsideASide(0.0, false)) return;
    double const lengthOfG = g.edgeLength();
    if (lengthOfG < 1e-12) return;
    if (g.triangleOnOneSide(0.0, lengthOfG)) return;
    HLRHidingContext const& context = hidingContext();
    double const tol =
        edge.type() == HLRProjectedTriangleEdge::FREE_EDGE ? context.freeEdgeDepthTolerance : context.depthTolerance;
    std::array<double, 3> const normalVC = normal();
    if (edgeOn(normalVC)) return;
    double const planeConstant = this->planeConstant(normalVC);
    auto const planeDepth = [&](HLRVector3D const& p) {
        return (planeConstant - normalVC[1] * p.y() - normalVC[0] * p.x()) / normalVC[2];
    };
    double const sPlane = planeDepth(g.S->m_view), ePlane = planeDepth(g.E->m_view);
    bool const sFront = g.S->m_view.z() > sPlane - tol;
    bool const eFront = g.E->m_view.z() > ePlane - tol;
    if (sFront && eFront) return;
    auto const piercingAt = [&] { return piercing(g, g.S->m_view.z() - sPlane, g.E->m_view.z() - ePlane, false); };
    bool const sInside = g.inside(g.s(), 1e-12), eInside = g.inside(g.e(), 1e-12);
    if (sInside && eInside) {
        if (sFront == eFront)
            edge.hideAll();
        else
            hideBehind(edge, 0.0, 1.0, sFront, eFront, piercingAt);
        return;
    }
    Crossings const c = findCrossings(g, sInside, eInside);
    if (c.none()) return;
    hideStretch(
        edge, g, c, sInside, eInside, sFront, eFront,
        [tol](double zT, double zG) { return std::fabs(zG) < std::fabs(zT) - tol; }, piercingAt);
}

bool HLRProjectedTriangle::hidesNothingOrthographic() const
{
    return Corners(*this).hasShortSide() || edgeOn(normal());
}

void HLRProjectedTriangle::hidePerspective(HLRProjectedTriangleEdge& edge) const
{
    if (m_bNearClipped) return;
    if (!m_box2D.overlaps(edge.m_box2D)) return;
    auto const isCorner = [this](HLRProjectedTriangleVertex const* v) {
        return v == vertex(0) || v == vertex(1) || v == vertex(2);
    };
    if (isCorner(edge.startVertex()) && isCorner(edge.endVertex())) return;
    if (whollyInFront(edge.m_box3D, m_box3D)) return;
    Pair const g(*this, edge);
    double const eps = hidingContext().screenTolerance;
    if (g.edgeOutsideASide(eps, true)) return;
    double const lengthOfG = g.edgeLength();
    if (lengthOfG > 1e-12 && g.triangleOnOneSide(eps, lengthOfG)) return;
    // Depth against the plane along the ray from the eye.
    std::array<double, 3> const normalVC = normal();
    double const d = planeConstant(normalVC);
    double const nS = dot(normalVC.data(), g.S->m_view), nE = dot(normalVC.data(), g.E->m_view);
    bool const planeOffEye = std::fabs(d) > 1e-12;
    bool const sFront = planeOffEye && nS / d < 1.001;
    bool const eFront = planeOffEye && nE / d < 1.001;
    if (sFront && eFront) return;
    bool const shortSide = !(g.sideLength(0) >= 1e-12 && g.sideLength(1) >= 1e-12 && g.sideLength(2) >= 1e-12);
    bool const sInside = shortSide || g.inside(g.s(), -eps);
    bool const eInside = shortSide || g.inside(g.e(), -eps);
    if (sInside && eInside && std::fabs(nS) > 1e-12 && std::fabs(nE) > 1e-12 && d / nS < 1.001 && d / nE < 1.001) {
        edge.hideAll();
        return;
    }
    auto const piercingAt = [&] { return piercing(g, 1.0 - nS / d, 1.0 - nE / d, true); };
    // Wholly inside T's outline with one end in front: the whole edge is the stretch, whatever crossings its
    // ends' tolerance finds. A triangle with a side too short to measure from has no outline to be inside.
    if (sInside && eInside && sFront != eFront && !shortSide) {
        hideBehind(edge, 0.0, 1.0, sFront, eFront, piercingAt);
        return;
    }
    Crossings const c = findCrossings(g, sInside, eInside);
    if (c.none()) return;
    hideStretch(
        edge, g, c, sInside, eInside, sFront, eFront,
        [](double zT, double zG) { return (zT > 0 && zG < 0.999 * zT) || (zT < 0 && zG > 0.999 * zT); }, piercingAt);
}

}  // namespace KyHLR

#undef KY_OCCLUSION_INLINE
#undef KY_OCCLUSION_UNROLL
