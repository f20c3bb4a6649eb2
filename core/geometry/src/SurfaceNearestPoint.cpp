/*
 * Finds the point of a surface nearest to a given point by searching its tree of Bezier patches.
 * The general tree search is steered by SurfaceTreeKind, which solves a leaf, maps its local
 * parameters to the surface and steps to a neighbouring leaf. A leaf is solved by projecting the
 * point onto the leaf's plane and then choosing a corner, a side or the interior. This depends on
 * the corners, normal and flat mark that Cell::IsFlat stores during refinement, so the tree has to
 * be refined first.
 */
#include "kygeometry/SurfaceNearestPoint.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <optional>

#include "TreeNearestPointSearch.h"
#include "kygeometry/BezierSurfaceFormulas.h"
#include "kygeometry/CurveNearestPoint.h"
#include "kygeometry/SurfaceTree.h"

namespace Ky {

namespace {

ON_3dPoint PatchPoint(ON_BezierSurface const& patch, double u, double v)
{
    ON_3dPoint p;
    CalcPointNormal(&patch, ON_2dPoint(u, v), &p, nullptr, nullptr, nullptr);
    return p;
}

// The side of the patch at a fixed u (dir 0) or v (dir 1) index, nearest to q from the estimate start.
bool SearchSide(ON_BezierSurface const& patch, int dir, int index, double tolerance, ON_3dPoint const& q, double& t,
                ON_3dPoint& nearest)
{
    // A side at fixed u runs along v and has as many control points as the order in v. For orders
    // 4 and 3, dir 0 reads 3 points and dir 1 reads 4.
    const int count = patch.Order(1 - dir);
    boost::container::small_vector<ON_4dPoint, 32> cvs(std::size_t(count), ON_4dPoint(0, 0, 0, 1));
    for (int k = 0; k < count; ++k)
        dir == 0 ? patch.GetCV(index, k, cvs[std::size_t(k)]) : patch.GetCV(k, index, cvs[std::size_t(k)]);
    t = std::clamp(t, 0.0, 1.0);
    return CalcNearestPointOnLinierBezierCurve(tolerance, q, cvs, t, nearest);
}

ON_3dPoint CornerCV(ON_BezierSurface const& patch, int i, int j)
{
    ON_3dPoint p;
    patch.GetCV(i, j, p);
    return p;
}

// The nearest point of one flat leaf; uv in the leaf's unit square.
bool SolveSurfaceLeaf(double tolerance, ON_3dPoint const& point, ON_SurfaceTreeNode const* leaf, ON_2dPoint& uv,
                      double& distance, double bound)
{
    // A leaf without the flat mark has no dependable corners and normal, so it gives no candidate.
    if (!leaf || leaf->m_flat == 0 || !leaf->m_bez) return false;
    ON_BezierSurface const& patch = *leaf->m_bez;
    const int lu = patch.Order(0) - 1, lv = patch.Order(1) - 1;
    // The corners are stored going round the patch, (0,0), (1,0), (1,1), (0,1), in the order in
    // which Cell::IsFlat writes them.
    const ON_3dPoint& p00 = leaf->m_corners[0];
    const ON_3dPoint& p10 = leaf->m_corners[1];
    const ON_3dPoint& p11 = leaf->m_corners[2];
    const ON_3dPoint& p01 = leaf->m_corners[3];
    const ON_3dVector& n = leaf->m_normal;

    // Signed height of the point above the leaf's plane. The patch is taken to stay within
    // tolerance of that plane, so a height beyond bound plus tolerance cannot improve the result:
    // with 0.01 and 1, a height of 1.02 is rejected before any patch evaluation.
    const double h = (point - p00) * n;
    if (std::abs(h) > tolerance + bound) return false;
    const ON_3dPoint q = point - h * n;

    // A and B run in v (sides u = 0 and u = 1), C and D in u (sides v = 0 and v = 1).
    const ON_3dVector A = p01 - p00, B = p11 - p10, C = p10 - p00, D = p11 - p01;
    // These are squared lengths, so a side shorter than 1e-6 counts as collapsed.
    const double aa = A * A, bb = B * B, cc = C * C, dd = D * D;
    const bool degA = aa < 1e-12, degB = bb < 1e-12, degC = cc < 1e-12, degD = dd < 1e-12;
    // Turns the tolerance into a parameter step along the longer of two opposite sides, at most
    // 0.01. Tolerance 0.001 with sides 1 and 2 long gives 0.0005. If both lengths are zero, a
    // positive tolerance divides to infinity and the cap takes over.
    const double tu = std::min(0.01, tolerance / std::sqrt(std::max(cc, dd)));
    const double tv = std::min(0.01, tolerance / std::sqrt(std::max(aa, bb)));
    // Parameters of q along the four chords: a and c are v values at u = 0 and u = 1, b and d are
    // u values at v = 0 and v = 1. The last two are measured back from p11, hence the added 1:
    // halfway along B the quotient is -0.5 and c is 0.5. A collapsed side gets 0.5, which favours
    // neither end.
    const double a = degA ? 0.5 : ((q - p00) * A) / aa;
    const double b = degC ? 0.5 : ((q - p00) * C) / cc;
    const double c = degB ? 0.5 : ((q - p11) * B) / bb + 1.0;
    const double d = degD ? 0.5 : ((q - p11) * D) / dd + 1.0;

    ON_3dPoint nearest;
    // A collapsed side is a single point, so its corner is the answer and t stays as it is.
    // Returning early also avoids the division by a tiny length.
    auto side = [&](int dir, int index, bool degenerate, ON_3dPoint const& corner, double length, double& t) {
        if (degenerate) {
            nearest = corner;
            return true;
        }
        return SearchSide(patch, dir, index, std::min(0.01, tolerance / length), q, t, nearest);
    };

    // Corners are tested before sides, because a point beyond a corner can pass a side test too.
    // With b = -0.2, d = -0.1 and a = -0.3 the corner (0, 0) is taken; with a = 0.4 it is the side
    // u = 0.
    if (b < tu && a < tv) {
        uv.Set(0.0, 0.0);
        nearest = PatchPoint(patch, 0.0, 0.0);
    } else if (b > 1.0 - tu && c < tv) {
        uv.Set(1.0, 0.0);
        nearest = PatchPoint(patch, 1.0, 0.0);
    } else if (d > 1.0 - tu && c > 1.0 - tv) {
        uv.Set(1.0, 1.0);
        nearest = PatchPoint(patch, 1.0, 1.0);
    } else if (d < tu && a > 1.0 - tv) {
        uv.Set(0.0, 1.0);
        nearest = PatchPoint(patch, 0.0, 1.0);
    } else if (b < tu && d < tu) {
        uv.Set(0.0, a);
        if (!side(0, 0, degA, CornerCV(patch, 0, 0), std::sqrt(aa), uv.y)) return false;
    } else if (a < tv && c < tv) {
        uv.Set(b, 0.0);
        if (!side(1, 0, degC, CornerCV(patch, 0, 0), std::sqrt(cc), uv.x)) return false;
    } else if (b > 1.0 - tu && d > 1.0 - tu) {
        uv.Set(1.0, c);
        if (!side(0, lu, degB, CornerCV(patch, lu, lv), std::sqrt(bb), uv.y)) return false;
    } else if (a > 1.0 - tv && c > 1.0 - tv) {
        uv.Set(d, 1.0);
        if (!side(1, lv, degD, CornerCV(patch, lu, lv), std::sqrt(dd), uv.x)) return false;
    } else {
        // Inside: Newton steps on the bilinear sheet of the corners, evaluated on the patch.
        double u = 0.5 * (b + d), v = 0.5 * (a + c);
        bool converged = false;
        for (int k = 0; k < 50 && !converged; ++k) {
            nearest = PatchPoint(patch, u, v);
            const ON_3dVector r = q - nearest;
            // Tangents of the bilinear sheet: su blends from C at v = 0 to D at v = 1, and sv from
            // A to B across u.
            const ON_3dVector su = (1.0 - v) * C + v * D, sv = (1.0 - u) * A + u * B;
            const double suu = su * su, svv = sv * sv;
            double du = 0.0, dv = 0.0;
            // Where one tangent vanishes, as at a collapsed side, the step uses the other one
            // alone; with neither there is no direction left to move in.
            if (suu < 1e-12) {
                if (svv < 1e-12) return false;
                dv = (sv * r) / svv;
            } else if (svv < 1e-12) {
                du = (su * r) / suu;
            } else {
                const double suv = su * sv;
                const double det = suu * svv - suv * suv;
                if (det < 1e-24) return false;
                // Cramer's rule for the two normal equations, which make the remaining offset
                // perpendicular to both tangents.
                du = ((su * r) * svv - (sv * r) * suv) / det;
                dv = ((sv * r) * suu - (su * r) * suv) / det;
            }
            const double nu = std::clamp(u + du, 0.0, 1.0), nv = std::clamp(v + dv, 0.0, 1.0);
            // The step is measured after clamping, so an iterate held against an edge counts as
            // converged even if the raw step points far outside.
            converged = std::abs(nu - u) < tu && std::abs(nv - v) < tv;
            u = nu, v = nv;
        }
        if (!converged) return false;
        // Values within a step of an edge are put exactly on it. ToRoot then yields the end of the
        // leaf's domain, which Neighbour needs to recognise a border point.
        bool snapped = false;
        if (u < tu)
            u = 0.0, snapped = true;
        else if (u > 1.0 - tu)
            u = 1.0, snapped = true;
        if (v < tv)
            v = 0.0, snapped = true;
        else if (v > 1.0 - tv)
            v = 1.0, snapped = true;
        if (snapped) nearest = PatchPoint(patch, u, v);
        uv.Set(u, v);
    }
    // Measured from the original point rather than its projection q, so the height counts again.
    // An equal distance is no improvement.
    distance = point.DistanceTo(nearest);
    return distance < bound;
}

struct SurfaceTreeKind {
    using Node = ON_SurfaceTreeNode;
    using Param = ON_2dPoint;
    using Local = ON_2dPoint;
    using Finder = KyaNeighborSurfaceNodeFinder;

    static bool SolveLeaf(double tolerance, ON_3dPoint const& point, Node const* leaf, ON_2dPoint& uv, double& distance,
                          double bound)
    {
        return SolveSurfaceLeaf(tolerance, point, leaf, uv, distance, bound);
    }

    // What SolveLeaf reads of a leaf, asked for when the leaf becomes a candidate: corners, normal, patch.
    static void PrefetchLeaf(Node const* leaf)
    {
        __builtin_prefetch(&leaf->m_corners[0]);
        __builtin_prefetch(&leaf->m_corners[2].z);
        __builtin_prefetch(&leaf->m_normal.z);
        __builtin_prefetch(leaf->m_bez);
    }
    static void PrefetchPiece(Node const* leaf)
    {
        if (ON_BezierSurface const* patch = leaf->m_bez) {
            double const* cv = patch->m_cv;
            // Steps of 8 doubles are 64 bytes, so four requests cover the first 256 bytes of
            // control points. A prefetch beyond a shorter array does not fault.
            for (int k = 0; k < 4; ++k) __builtin_prefetch(cv + 8 * k);
        }
    }

    // Maps unit-square parameters into the leaf's domain: 0.25 in a u range of 2 to 4 becomes 2.5.
    static ON_2dPoint ToRoot(Node const* leaf, ON_2dPoint const& uv)
    {
        return ON_2dPoint(leaf->m_domain[0].ParameterAt(uv.x), leaf->m_domain[1].ParameterAt(uv.y));
    }

    // Here uv is in surface parameters. The border tests use the original node while the steps
    // start from pick, so a point at both upper ends moves across u and then across v. An interior
    // point, or a border without a neighbour, leaves the node unchanged.
    static Node const* Neighbour(Finder const& finder, Node const* node, ON_2dPoint const& uv)
    {
        // A corner point moves on to the diagonal neighbour.
        Node const* pick = node;
        for (int dir = 0; dir < 2; ++dir) {
            const double p = dir ? uv.y : uv.x;
            if (std::abs(p - node->m_domain[dir].Min()) <= 1e-12)
                if (Node const* n = finder.FindNeighborNode(pick, dir, 0)) pick = n;
            if (std::abs(p - node->m_domain[dir].Max()) <= 1e-12)
                if (Node const* n = finder.FindNeighborNode(pick, dir, 1)) pick = n;
        }
        return pick;
    }
};

}  // namespace

// On failure uv keeps its value. Without a finder one is made for this call; a caller with many
// points can pass its own, which also remembers whether the surface is closed.
bool CalcNearestPointOnSurface(double tolerance, ON_3dPoint const& point, ON_SurfaceTreeNode const* node,
                               ON_2dPoint& uv, double& distance, KyaNeighborSurfaceNodeFinder const* finder,
                               double maxDistance)
{
    if (!node) {
        distance = maxDistance;
        return false;
    }
    std::optional<KyaNeighborSurfaceNodeFinder> own;
    if (!finder) finder = &own.emplace(tolerance, node);
    ON_2dPoint found = uv;
    detail::TreeNearestPointSearch<SurfaceTreeKind> search(tolerance, point, maxDistance);
    const bool ok = search.Run(node, *finder, found, distance);
    if (ok) uv = found;
    return ok;
}

}  // namespace Ky
