/*
 * Gives surfaces their default behaviour on top of a few calls that a derived class answers,
 * chiefly Domain, Evaluate and GetNurbForm. Point, derivative and normal queries run through
 * Evaluate, and the closed and singular tests sample points that way. The bounding box, iso-curves
 * and surface tree go through the NURBS form, so these defaults fail or return null while
 * GetNurbForm gives 0. Pushup combines the isoparametric tests with IsoCurve, and GetMeshGrid
 * refines a grid against evaluated points. The state kept between calls is m_stree, built on first
 * request, which has to be dropped when the geometry changes.
 */
#include "opennurbs_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "opennurbs_curve.h"
#include "opennurbs_nurbscurve.h"
#include "opennurbs_nurbssurface.h"
#include "opennurbs_surfacetree.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Surface, ON_Geometry, "4ED7D4E1-E947-11d3-BFE5-0010830122F0");

// m_stree is not taken from src: the destructor deletes it, so two surfaces holding the same
// pointer would delete it twice.
ON_Surface::ON_Surface(const ON_Surface& src) : ON_Geometry(src) {}

ON_Surface& ON_Surface::operator=(const ON_Surface& src)
{
    if (this != &src) {
        // Through the virtual so that a derived class can take what it shares with the tree.
        DestroyRuntimeCache();
        ON_Geometry::operator=(src);
    }
    return *this;
}

ON_Surface::~ON_Surface()
{
    // Virtual dispatch in a destructor would stop at this class, so the tree is deleted directly.
    DestroySurfaceTree();
}

ON_Surface* ON_Surface::DuplicateSurface() const
{
    return static_cast<ON_Surface*>(DuplicateObject());
}

// With bDelete false the tree is forgotten but not deleted, so something else must own it by then.
void ON_Surface::DestroyRuntimeCache(bool bDelete)
{
    if (bDelete)
        DestroySurfaceTree();
    else
        m_stree = nullptr;
}

void ON_Surface::DestroySurfaceTree()
{
    delete m_stree;
    // Cleared so that a second call deletes null, which does nothing, and SurfaceTree knows to
    // build afresh.
    m_stree = nullptr;
}

bool ON_Surface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    ON_NurbsSurface ns;
    return GetNurbForm(ns) && ns.GetBBox(boxmin, boxmax, bGrowBox);
}

bool ON_Surface::Transform(const ON_Xform& xform)
{
    // The tree describes the shape before the transform. An override that moves its own points
    // needs this step too, or SurfaceTree would go on returning the old shape.
    DestroyRuntimeCache();
    return ON_Geometry::Transform(xform);
}

bool ON_Surface::GetDomain(int dir, double* t0, double* t1) const
{
    const ON_Interval d = Domain(dir);
    if (t0) *t0 = d[0];
    if (t1) *t1 = d[1];
    // Both ends are written even when the result is false, as for an empty or reversed domain.
    return d.IsIncreasing();
}

bool ON_Surface::SetDomain(int dir, ON_Interval domain)
{
    return SetDomain(dir, domain[0], domain[1]);
}

// Refuses every change, so the interval overload fails as well until a derived class overrides
// this one.
bool ON_Surface::SetDomain(int, double, double)
{
    return false;
}

bool ON_Surface::GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const
{
    const ON_Interval d = Domain(dir);
    return ON_GetParameterTolerance(d[0], d[1], t, tminus, tplus);
}

// Zero sizes with false mean that there is no estimate; GetMeshGrid then falls back on the
// bounding box diagonal.
bool ON_Surface::GetSurfaceSize(double* width, double* height) const
{
    if (width) *width = 0.0;
    if (height) *height = 0.0;
    return false;
}

namespace {

// Points along one side of the domain (dir 0 side: s fixed at an end; dir 1: t fixed).
bool SamePointsAcross(const ON_Surface& srf, int dir)
{
    const ON_Interval d = srf.Domain(dir), o = srf.Domain(1 - dir);
    for (int i = 0; i <= 4; i++) {
        // Five even steps along the other direction, ends included: on [0, 8] they are 0, 2, 4, 6
        // and 8.
        const double c = o.ParameterAt(i / 4.0);
        ON_3dPoint a, b;
        const bool ok = dir ? (srf.EvPoint(c, d[0], a) && srf.EvPoint(c, d[1], b))
                            : (srf.EvPoint(d[0], c, a) && srf.EvPoint(d[1], c, b));
        // One failed evaluation or one pair of points apart is enough to call the surface open.
        if (!ok || !ON_PointsAreCoincident(3, false, &a.x, &b.x)) return false;
    }
    return true;
}

}  // namespace

bool ON_Surface::IsClosed(int dir) const
{
    return (dir == 0 || dir == 1) && SamePointsAcross(*this, dir);
}

bool ON_Surface::IsPeriodic(int) const
{
    return false;
}

// Sides are numbered 0 south, 1 east, 2 north, 3 west, and a side is singular when five samples
// along it coincide. For side 1, dir is 1 and c is the upper end of domain 0, so t runs along the
// edge while s stays at its maximum.
bool ON_Surface::IsSingular(int side) const
{
    if (side < 0 || side > 3) return false;
    // The side varies in dir; the other parameter is fixed at an end.
    const int dir = (side == 0 || side == 2) ? 0 : 1;
    const ON_Interval d = Domain(dir), o = Domain(1 - dir);
    const double c = (side == 1 || side == 2) ? o[1] : o[0];
    ON_3dPoint first;
    for (int i = 0; i <= 4; i++) {
        const double x = d.ParameterAt(i / 4.0);
        ON_3dPoint p;
        if (!(dir ? EvPoint(c, x, p) : EvPoint(x, c, p))) return false;
        if (i == 0)
            first = p;
        else if (!ON_PointsAreCoincident(3, false, &first.x, &p.x))
            return false;
    }
    return true;
}

// Bit 1 marks the seam in s and bit 2 the seam in t, so a corner of a surface closed both ways
// gives 3. Ends are compared exactly: a parameter one rounding step inside the domain is not at
// the seam.
int ON_Surface::IsAtSeam(double s, double t) const
{
    int rc = 0;
    const double p[2] = {s, t};
    for (int dir = 0; dir < 2; dir++) {
        const ON_Interval d = Domain(dir);
        // The comparison stands first because the default IsClosed evaluates up to ten points.
        if ((p[dir] == d[0] || p[dir] == d[1]) && IsClosed(dir)) rc |= (dir ? 2 : 1);
    }
    return rc;
}

namespace {

// Evaluates into a flat array and repacks it as vectors in the order point, ds, dt, dss, dst, dtt.
// out must have room for 1, 3 or 6 entries at der_count 0, 1 or 2.
bool EvaluateItems(const ON_Surface& srf, double s, double t, int der_count, ON_3dVector* out, int quadrant, int* hint)
{
    const int dim = srf.Dimension();
    const int items = (der_count + 1) * (der_count + 2) / 2;
    if (dim < 1) return false;
    double local[64];
    std::vector<double> heap;
    double* v = local;
    // Second derivatives in 3-D take 6 * 3 = 18 doubles and stay on the stack; at der_count 2 the
    // heap is needed from dimension 11 on, where 66 exceeds 64.
    if (items * dim > 64) {
        heap.resize(items * dim);
        v = heap.data();
    }
    if (!srf.Evaluate(s, t, der_count, dim, v, quadrant, hint)) return false;
    for (int k = 0; k < items; k++) {
        const double* p = v + k * dim;
        // Coordinates that the surface lacks become zero, and those past the third are dropped.
        out[k] = ON_3dVector(p[0], dim > 1 ? p[1] : 0.0, dim > 2 ? p[2] : 0.0);
    }
    return true;
}

}  // namespace

bool ON_Surface::EvPoint(double s, double t, ON_3dPoint& point, int quadrant, int* hint) const
{
    ON_3dVector v[1];
    if (!EvaluateItems(*this, s, t, 0, v, quadrant, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    return true;
}

bool ON_Surface::Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant,
                        int* hint) const
{
    ON_3dVector v[3];
    if (!EvaluateItems(*this, s, t, 1, v, quadrant, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    ds = v[1];
    dt = v[2];
    return true;
}

bool ON_Surface::Ev2Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss,
                        ON_3dVector& dst, ON_3dVector& dtt, int quadrant, int* hint) const
{
    ON_3dVector v[6];
    if (!EvaluateItems(*this, s, t, 2, v, quadrant, hint)) return false;
    point = ON_3dPoint(v[0].x, v[0].y, v[0].z);
    ds = v[1];
    dt = v[2];
    dss = v[3];
    dst = v[4];
    dtt = v[5];
    return true;
}

bool ON_Surface::EvNormal(double s, double t, ON_3dPoint& point, ON_3dVector& normal, int quadrant, int* hint) const
{
    ON_3dVector ds, dt;
    if (!Ev1Der(s, t, point, ds, dt, quadrant, hint)) return false;
    normal = ON_CrossProduct(ds, dt);
    if (normal.Unitize()) return true;
    // At a pole or a degenerate edge: the limit of the normal from just inside the domain.
    const ON_Interval u = Domain(0), v = Domain(1);
    const double hs = 1.0e-8 * u.Length(), ht = 1.0e-8 * v.Length();
    // The step goes toward the middle of the domain so that it stays inside: on [0, 1], s = 0
    // becomes 1e-8 and s = 1 becomes 1 - 1e-8.
    const double s1 = s + (s < u.Mid() ? hs : -hs), t1 = t + (t < v.Mid() ? ht : -ht);
    // Kept apart from point, which must remain the location at (s, t) and not the shifted one.
    ON_3dPoint p;
    if (!Ev1Der(s1, t1, p, ds, dt, quadrant)) return false;
    normal = ON_CrossProduct(ds, dt);
    return normal.Unitize();
}

ON_3dPoint ON_Surface::PointAt(double s, double t) const
{
    ON_3dPoint p;
    return EvPoint(s, t, p) ? p : ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
}

ON_3dVector ON_Surface::NormalAt(double s, double t) const
{
    ON_3dPoint p;
    ON_3dVector n;
    // A zero vector stands for failure and cannot be confused with a result, since EvNormal
    // succeeds only with a unit vector.
    return EvNormal(s, t, p, n) ? n : ON_3dVector(0.0, 0.0, 0.0);
}

// dir is the parameter that varies along the curve and c the fixed value of the other one. The
// caller owns the result.
ON_Curve* ON_Surface::IsoCurve(int dir, double c) const
{
    ON_NurbsSurface ns;
    if (!GetNurbForm(ns)) return nullptr;
    return ns.IsoCurve(dir, c);
}

bool ON_Surface::Split(int, double, ON_Surface*&, ON_Surface*&) const
{
    return false;
}

int ON_Surface::GetNurbForm(ON_NurbsSurface&, double) const
{
    return 0;
}

int ON_Surface::HasNurbForm() const
{
    return 0;
}

// Given null, it allocates a surface that the caller must delete; otherwise it fills and returns
// the caller's own. When no NURBS form exists, made frees the allocated one on the way out.
ON_NurbsSurface* ON_Surface::NurbsSurface(ON_NurbsSurface* pNurbsSurface, double tolerance) const
{
    std::unique_ptr<ON_NurbsSurface> made;
    if (!pNurbsSurface) {
        made.reset(new ON_NurbsSurface());
        pNurbsSurface = made.get();
    }
    if (!GetNurbForm(*pNurbsSurface, tolerance)) return nullptr;
    return made ? made.release() : pNurbsSurface;
}

// Reads the box as lying in the parameter plane, x as s and y as t, which is why any extent in z
// rules it out.
ON_Surface::ISO ON_Surface::IsIsoparametric(const ON_BoundingBox& bbox) const
{
    if (bbox.m_min.z != bbox.m_max.z) return not_iso;
    const ON_Interval U = Domain(0), V = Domain(1);
    if (!U.IsIncreasing() || !V.IsIncreasing()) return not_iso;
    const double s0 = U[0], s1 = U[1], t0 = V[0], t1 = V[1];
    const double stol = (s1 - s0) / 32.0, ttol = (t1 - t0) / 32.0;
    const double ds = bbox.m_max.x - bbox.m_min.x, dt = bbox.m_max.y - bbox.m_min.y;
    // Coarse filter: the box must be no wider than 1/32 of the domain in at least one direction.
    // Written as a negation so that NaN extents are rejected too.
    if (!(ds <= stol || dt <= ttol)) return not_iso;
    // The full width of the box has to fit within the parameter tolerance around the candidate
    // value.
    auto inside = [&](int dir, double at, double a, double b, bool strict_low) {
        double lo, hi;
        if (!GetParameterTolerance(dir, at, &lo, &hi)) return false;
        return (strict_low ? lo < a : lo <= a) && b <= hi;
    };
    // Compares the widths relative to the domain, cross-multiplied to avoid dividing. With s on
    // [0, 10] and t on [0, 1], a box 0.2 by 0.05 gives 0.2 <= 0.5, so it counts as constant s
    // although it is wider in s.
    if (ds * (t1 - t0) <= dt * (s1 - s0)) {
        // A vertical box: constant s.
        if (bbox.m_max.x <= s0 + stol && inside(0, s0, bbox.m_min.x, bbox.m_max.x, false)) return W_iso;
        if (bbox.m_min.x >= s1 - stol && inside(0, s1, bbox.m_min.x, bbox.m_max.x, false)) return E_iso;
        // Tried after both edges, so a box on a side is reported as that side and not as an
        // interior line.
        if (inside(0, 0.5 * (bbox.m_min.x + bbox.m_max.x), bbox.m_min.x, bbox.m_max.x, false)) return x_iso;
    } else {
        if (bbox.m_max.y <= t0 + ttol && inside(1, t0, bbox.m_min.y, bbox.m_max.y, true)) return S_iso;
        if (bbox.m_min.y >= t1 - ttol && inside(1, t1, bbox.m_min.y, bbox.m_max.y, true)) return N_iso;
        if (inside(1, 0.5 * (bbox.m_min.y + bbox.m_max.y), bbox.m_min.y, bbox.m_max.y, true)) return y_iso;
    }
    return not_iso;
}

ON_Surface::ISO ON_Surface::IsIsoparametric(const ON_Curve& curve, const ON_Interval* curve_domain) const
{
    // The piece is a curve of its own, so the nested call passes no subdomain and the recursion
    // ends there.
    if (curve_domain && curve_domain->IsIncreasing() && !(*curve_domain == curve.Domain())) {
        ON_NurbsCurve piece;
        if (!curve.GetNurbForm(piece, 0.0, curve_domain)) return not_iso;
        return IsIsoparametric(piece);
    }
    const int dim = curve.Dimension();
    if (dim != 2 && dim != 3) return not_iso;
    ON_BoundingBox box;
    if (!curve.GetBoundingBox(box)) return not_iso;
    const ISO iso = IsIsoparametric(box);
    const double dx = box.m_max.x - box.m_min.x, dy = box.m_max.y - box.m_min.y;
    double tol = 0.0;
    switch (iso) {
        case x_iso:
        case W_iso:
        case E_iso:
            // The curve may stray by the width of its own box. A width below ON_ZERO_TOLERANCE is
            // raised to that value only if the curve is at least 1024 times as long, so a tiny
            // curve is not passed as a line by tolerance alone.
            tol = (dx < ON_ZERO_TOLERANCE && dy >= 1024.0 * ON_ZERO_TOLERANCE) ? ON_ZERO_TOLERANCE : dx;
            break;
        case y_iso:
        case S_iso:
        case N_iso:
            tol = (dy < ON_ZERO_TOLERANCE && dx >= 1024.0 * ON_ZERO_TOLERANCE) ? ON_ZERO_TOLERANCE : dy;
            break;
        default:
            return not_iso;
    }
    // A thin box does not prove a line, so the curve itself has to pass as linear before the box's
    // answer stands.
    return curve.IsLinear(tol) ? iso : not_iso;
}

// Handles only curves that run along an iso-line and returns null for others; the tolerance
// argument is not used. The caller owns the result. For a line from (2, 5) to (2, 1), c is 2, the
// iso-curve in t is trimmed to [1, 5] and then reversed, so that it starts at t = 5.
ON_Curve* ON_Surface::Pushup(const ON_Curve& curve_2d, double, const ON_Interval* curve_2d_subdomain) const
{
    const ISO iso = IsIsoparametric(curve_2d, curve_2d_subdomain);
    if (iso == not_iso) return nullptr;
    const ON_Interval cd = curve_2d_subdomain ? *curve_2d_subdomain : curve_2d.Domain();
    const ON_3dPoint a = curve_2d.PointAt(cd[0]), b = curve_2d.PointAt(cd[1]);
    // dir of the 3-D iso-curve: t varies for constant s, s for constant t.
    const bool constant_s = iso == x_iso || iso == W_iso || iso == E_iso;
    const int dir = constant_s ? 1 : 0;
    const double c = constant_s ? (a.x == b.x ? a.x : 0.5 * (a.x + b.x)) : (a.y == b.y ? a.y : 0.5 * (a.y + b.y));
    std::unique_ptr<ON_Curve> iso_curve(IsoCurve(dir, c));
    if (!iso_curve) return nullptr;
    double p0 = constant_s ? a.y : a.x, p1 = constant_s ? b.y : b.x;
    const bool reversed = p0 > p1;
    if (reversed) std::swap(p0, p1);
    // Trim needs an increasing interval, hence the swap above; a curve whose ends share the same
    // parameter is refused here.
    if (!(p0 < p1) || !iso_curve->Trim(ON_Interval(p0, p1))) return nullptr;
    if (reversed && !iso_curve->Reverse()) return nullptr;
    // Comes last, so that the pushed-up curve ends with the parameter range of the 2-D curve
    // whatever trimming and reversing did to it.
    if (!iso_curve->SetDomain(cd[0], cd[1])) return nullptr;
    return iso_curve.release();
}

namespace {

// Largest chord error along dir of the sub-rectangle [s0,s1]x[t0,t1]: the midpoints of its two edges and
// of its middle line along dir against their chords.
double CellDeviation(const ON_Surface& srf, double s0, double s1, double t0, double t1, int dir)
{
    double dev = 0.0;
    for (double f : {0.0, 0.5, 1.0}) {
        ON_3dPoint a, b, m;
        if (dir == 0) {
            const double t = t0 + f * (t1 - t0);
            a = srf.PointAt(s0, t);
            b = srf.PointAt(s1, t);
            m = srf.PointAt(0.5 * (s0 + s1), t);
        } else {
            const double s = s0 + f * (s1 - s0);
            a = srf.PointAt(s, t0);
            b = srf.PointAt(s, t1);
            m = srf.PointAt(s, 0.5 * (t0 + t1));
        }
        // The midpoint is taken in parameter, so uneven speed along a straight edge counts as
        // deviation too.
        dev = std::max(dev, m.DistanceTo(0.5 * (a + b)));
    }
    return dev;
}

void InitialLines(const ON_Surface& srf, int dir, std::vector<double>& x)
{
    const int spans = srf.SpanCount(dir);
    std::vector<double> k(std::max(spans, 1) + 1);
    // Without usable spans the whole domain serves as a single one.
    if (spans < 1 || !srf.GetSpanVector(dir, k.data())) k = {srf.Domain(dir)[0], srf.Domain(dir)[1]};
    // Every span gets degree-many cells to start with, so a closed span is never taken for flat.
    const int per_span = std::max(srf.Degree(dir), 1);
    x.clear();
    // Knots 0, 1, 2 at degree 2 give 0, 0.5, 1, 1.5, and the final knot is added after the loop,
    // so the last line falls exactly on the domain end.
    for (size_t i = 0; i + 1 < k.size(); i++)
        for (int j = 0; j < per_span; j++) x.push_back(k[i] + (k[i + 1] - k[i]) * j / per_span);
    x.push_back(k.back());
}

}  // namespace

// Fills s and t with increasing grid parameters. max_count stops refinement and is not a hard cap:
// with max_count 10, a direction with 6 lines may grow to 11 in one pass and is then left alone.
bool ON_Surface::GetMeshGrid(double relative_tolerance, std::vector<double>& s, std::vector<double>& t,
                             int max_count) const
{
    if (!Domain(0).IsIncreasing() || !Domain(1).IsIncreasing()) return false;
    double w = 0.0, h = 0.0;
    if (!GetSurfaceSize(&w, &h) || !(w > 0.0 || h > 0.0)) {
        const ON_BoundingBox box = BoundingBox();
        w = h = box.IsValid() ? box.Diagonal().Length() : 0.0;
    }
    // The tolerance is a fraction of the larger surface size, with floors on both factors so that
    // it cannot reach zero and ask for endless splitting.
    const double tol = std::max(relative_tolerance, 1.0e-6) * std::max(std::max(w, h), ON_ZERO_TOLERANCE);
    InitialLines(*this, 0, s);
    InitialLines(*this, 1, t);
    // Bisect every grid interval whose cells are too curved, in both directions, until none is.
    for (bool changed = true; changed;) {
        changed = false;
        for (int dir = 0; dir < 2; dir++) {
            std::vector<double>& x = dir ? t : s;
            // The t pass already sees the s lines just refined. A split in either direction brings
            // another round for both, because it changes the cells of the other.
            const std::vector<double>& y = dir ? s : t;
            if (int(x.size()) >= max_count) continue;
            std::vector<double> refined;
            refined.reserve(2 * x.size());
            for (size_t i = 0; i + 1 < x.size(); i++) {
                refined.push_back(x[i]);
                double dev = 0.0;
                // One cell over the tolerance settles the interval, so the scan stops there.
                for (size_t j = 0; j + 1 < y.size() && dev <= tol; j++)
                    dev = dir ? CellDeviation(*this, y[j], y[j + 1], x[i], x[i + 1], 1)
                              : CellDeviation(*this, x[i], x[i + 1], y[j], y[j + 1], 0);
                if (dev > tol && int(x.size() + refined.size()) < 2 * max_count) {
                    refined.push_back(0.5 * (x[i] + x[i + 1]));
                    changed = true;
                }
            }
            refined.push_back(x.back());
            x.swap(refined);
        }
    }
    return true;
}

// Built on first use and then owned by this surface. The tree copies ns, so the local may go out
// of scope. With no valid NURBS form the result is null and the next call tries again.
ON_SurfaceTree* ON_Surface::SurfaceTree() const
{
    if (!m_stree) {
        ON_NurbsSurface ns;
        if (GetNurbForm(ns) && ns.IsValid()) m_stree = new ON_SurfaceTree(ns);
    }
    return m_stree;
}
