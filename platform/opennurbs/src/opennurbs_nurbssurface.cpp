/*
 * Stores a tensor-product NURBS surface as two knot arrays and one flat array of control vertices,
 * and edits, evaluates and converts it. Create sizes and zeroes the buffers; builders then fill
 * them through CV and m_knot. Edits along one direction, such as knot insertion, trimming or
 * splitting, pack the surface into a single high-dimensional curve, run the curve operation and
 * unpack the result. Rational vertices hold coordinates already multiplied by the weight, followed
 * by the weight, so they blend linearly like plain ones. Methods that change knots or vertices
 * call DestroyRuntimeCache; writing through a raw CV pointer does not.
 */
#include "opennurbs_nurbssurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cv_util.h"
#include "opennurbs_bezier.h"
#include "opennurbs_evaluate_nurbs.h"
#include "opennurbs_knot.h"
#include "opennurbs_nurbscurve.h"

ON_OBJECT_IMPLEMENT(ON_NurbsSurface, ON_Surface, "4ED7D4DE-E947-11d3-BFE5-0010830122F0");

ON_NurbsSurface::ON_NurbsSurface() = default;

// The result of Create is dropped, so sizes it refuses leave the members at their defaults and
// only IsValid reveals it.
ON_NurbsSurface::ON_NurbsSurface(int dim, bool is_rat, int order0, int order1, int cv_count0, int cv_count1)
{
    Create(dim, is_rat, order0, order1, cv_count0, cv_count1);
}

ON_NurbsSurface::ON_NurbsSurface(const ON_NurbsSurface& src) : ON_Surface(src)
{
    CopyMembers(src);
}

ON_NurbsSurface::ON_NurbsSurface(const ON_BezierSurface& bezier)
{
    bezier.GetNurbForm(*this);
}

ON_NurbsSurface& ON_NurbsSurface::operator=(const ON_NurbsSurface& src)
{
    // Create inside CopyMembers zeroes the target's arrays, which on self-assignment would also be
    // the source.
    if (this != &src) {
        ON_Surface::operator=(src);
        CopyMembers(src);
    }
    return *this;
}

ON_NurbsSurface::~ON_NurbsSurface()
{
    DestroySurfaceTree();
    delete[] m_cv;
    delete[] m_knot[0];
    delete[] m_knot[1];
}

ON_NurbsSurface* ON_NurbsSurface::New()
{
    return new ON_NurbsSurface();
}

void ON_NurbsSurface::CopyMembers(const ON_NurbsSurface& src)
{
    DestroyRuntimeCache();
    if (!Create(src.m_dim, src.m_is_rat != 0, src.m_order[0], src.m_order[1], src.m_cv_count[0], src.m_cv_count[1]))
        return;
    for (int dir = 0; dir < 2; dir++)
        if (src.m_knot[dir]) std::memcpy(m_knot[dir], src.m_knot[dir], sizeof(double) * KnotCount(dir));
    // Goes vertex by vertex because the strides may differ: Create packs this surface tightly, and
    // CV applies each surface's own strides.
    if (src.m_cv)
        for (int i = 0; i < m_cv_count[0]; i++)
            for (int j = 0; j < m_cv_count[1]; j++) std::memcpy(CV(i, j), src.CV(i, j), sizeof(double) * CVSize());
}

// A refused call returns before sizes or arrays change, so the former geometry survives. On
// success all values are zero, including the weights of a rational surface, and the caller has to
// fill in knots and vertices.
bool ON_NurbsSurface::Create(int dim, bool is_rat, int order0, int order1, int cv_count0, int cv_count1)
{
    DestroyRuntimeCache();
    if (dim < 1 || order0 < 2 || order1 < 2 || cv_count0 < order0 || cv_count1 < order1) return false;
    m_dim = dim;
    m_is_rat = is_rat ? 1 : 0;
    m_order[0] = order0;
    m_order[1] = order1;
    m_cv_count[0] = cv_count0;
    m_cv_count[1] = cv_count1;
    // The second index runs fastest. A rational 3D surface with 4 by 5 vertices has CVSize 4,
    // strides 20 and 4, and CV(2, 3) starting at 2 * 20 + 3 * 4 = 52. Dimension, orders and counts
    // must be set before this point because CVSize and KnotCount depend on them.
    m_cv_stride[1] = CVSize();
    m_cv_stride[0] = CVSize() * cv_count1;
    for (int dir = 0; dir < 2; dir++) {
        const int n = KnotCount(dir);
        // Buffers grow here but do not shrink; a smaller request reuses the old block. Pointers
        // into the arrays taken before Create may therefore be dangling or point at cleared data.
        if (n > m_knot_capacity[dir]) {
            delete[] m_knot[dir];
            m_knot[dir] = new double[n]();
            m_knot_capacity[dir] = n;
        }
        std::fill(m_knot[dir], m_knot[dir] + n, 0.0);
    }
    const int need = CVSize() * cv_count0 * cv_count1;
    if (need > m_cv_capacity) {
        delete[] m_cv;
        m_cv = new double[need]();
        m_cv_capacity = need;
    }
    std::fill(m_cv, m_cv + need, 0.0);
    return true;
}

void ON_NurbsSurface::Destroy()
{
    DestroyRuntimeCache();
    delete[] m_cv;
    delete[] m_knot[0];
    delete[] m_knot[1];
    m_cv = m_knot[0] = m_knot[1] = nullptr;
    // Capacities must go to zero with the pointers, or the next Create would skip its allocation
    // and write through null.
    m_cv_capacity = m_knot_capacity[0] = m_knot_capacity[1] = 0;
    m_dim = m_is_rat = 0;
    m_order[0] = m_order[1] = m_cv_count[0] = m_cv_count[1] = m_cv_stride[0] = m_cv_stride[1] = 0;
}

bool ON_NurbsSurface::IsValid(ON_TextLog*) const
{
    if (m_dim < 1 || !m_cv) return false;
    for (int dir = 0; dir < 2; dir++)
        if (m_order[dir] < 2 || m_cv_count[dir] < m_order[dir] ||
            !ON_IsValidKnotVector(m_order[dir], m_cv_count[dir], m_knot[dir]))
            return false;
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++) {
            const double* cv = CV(i, j);
            // CVSize includes the weight, so an infinite or NaN weight fails too, while a weight
            // of zero passes.
            for (int k = 0; k < CVSize(); k++)
                if (!std::isfinite(cv[k])) return false;
        }
    return true;
}

int ON_NurbsSurface::Dimension() const
{
    return m_dim;
}

bool ON_NurbsSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    if (!m_cv || m_dim < 1) return false;
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++)
            on_cv::GrowBox(CV(i, j), m_dim, m_is_rat != 0, boxmin, boxmax, bGrowBox);
    return bGrowBox;
}

bool ON_NurbsSurface::Transform(const ON_Xform& xform)
{
    if (!m_cv) return false;
    DestroyRuntimeCache();
    // A projective matrix can give each vertex a different weight, which a non-rational vertex has
    // no slot for. This must precede the loop because it rebuilds the vertex array.
    if (!m_is_rat && !on_cv::IsAffine(xform)) MakeRational();
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++) on_cv::Transform(CV(i, j), m_dim, m_is_rat != 0, xform);
    return ON_Surface::Transform(xform);
}

ON_Interval ON_NurbsSurface::Domain(int dir) const
{
    dir = dir ? 1 : 0;
    if (!m_knot[dir] || m_order[dir] < 2) return ON_Interval();
    // The knot arrays omit the outermost knot at each end of the textbook form, so the domain runs
    // from index order - 2 to cv_count - 1. Order 4 with 4 vertices and knots 0 0 0 1 1 1 gives
    // m_knot[2] to m_knot[3], that is 0 to 1.
    return ON_Interval(m_knot[dir][m_order[dir] - 2], m_knot[dir][m_cv_count[dir] - 1]);
}

bool ON_NurbsSurface::SetDomain(int dir, double t0, double t1)
{
    dir = dir ? 1 : 0;
    DestroyRuntimeCache();
    return ON_SetKnotVectorDomain(m_order[dir], m_cv_count[dir], m_knot[dir], t0, t1);
}

int ON_NurbsSurface::SpanCount(int dir) const
{
    dir = dir ? 1 : 0;
    return ON_KnotVectorSpanCount(m_order[dir], m_cv_count[dir], m_knot[dir]);
}

bool ON_NurbsSurface::GetSpanVector(int dir, double* span_vector) const
{
    dir = dir ? 1 : 0;
    return ON_GetKnotVectorSpanVector(m_order[dir], m_cv_count[dir], m_knot[dir], span_vector);
}

int ON_NurbsSurface::Degree(int dir) const
{
    return m_order[dir ? 1 : 0] - 1;
}

bool ON_NurbsSurface::GetParameterTolerance(int dir, double t, double* tminus, double* tplus) const
{
    dir = dir ? 1 : 0;
    if (m_order[dir] < 2 || !m_knot[dir]) return false;
    // Near the ends the first or last span sets the scale.
    const int span = ON_NurbsSpanIndex(m_order[dir], m_cv_count[dir], m_knot[dir], t, 0);
    // The span index is also the index of the first vertex the span uses, so its end knots lie
    // order - 2 and order - 1 further on: knots 2 and 3 for span 0 of order 4.
    const double a = m_knot[dir][span + m_order[dir] - 2], b = m_knot[dir][span + m_order[dir] - 1];
    return ON_GetParameterTolerance(a, b, t, tminus, tplus);
}

// Sums the straight segments along each line of vertices in dir and keeps the longest line. It is
// a size estimate, not an arc length.
double ON_NurbsSurface::ControlPolygonLength(int dir) const
{
    dir = dir ? 1 : 0;
    double longest = 0.0;
    for (int k = 0; k < m_cv_count[1 - dir]; k++) {
        double len = 0.0;
        ON_3dPoint a, b;
        for (int i = 0; i + 1 < m_cv_count[dir]; i++) {
            // The running index goes into the slot that belongs to dir, the fixed index k into the
            // other.
            dir ? GetCV(k, i, a) : GetCV(i, k, a);
            dir ? GetCV(k, i + 1, b) : GetCV(i + 1, k, b);
            len += a.DistanceTo(b);
        }
        longest = std::max(longest, len);
    }
    return longest;
}

bool ON_NurbsSurface::GetSurfaceSize(double* width, double* height) const
{
    if (width) *width = ControlPolygonLength(0);
    if (height) *height = ControlPolygonLength(1);
    return true;
}

bool ON_NurbsSurface::IsClosed(int dir) const
{
    dir = dir ? 1 : 0;
    if (!m_cv) return false;
    // End value 2 asks about both ends. Only clamping puts the outermost vertices on the surface
    // edge, so comparing them is meaningful only then; an unclamped direction has to pass the
    // periodic test instead.
    if (!IsClamped(dir, 2)) return IsPeriodic(dir);
    const int n = m_cv_count[dir] - 1, m = m_cv_count[1 - dir] - 1;
    // Corner pairs along dir, then the whole first and last rows.
    for (int k : {0, m}) {
        const double* a = dir ? CV(k, 0) : CV(0, k);
        const double* b = dir ? CV(k, n) : CV(n, k);
        if (!ON_PointsAreCoincident(m_dim, m_is_rat != 0, a, b)) return false;
    }
    for (int k = 0; k <= m; k++) {
        const double* a = dir ? CV(k, 0) : CV(0, k);
        const double* b = dir ? CV(k, n) : CV(n, k);
        if (ON_ComparePoint(m_dim, m_is_rat != 0, a, b) != 0) return false;
    }
    return true;
}

bool ON_NurbsSurface::IsPeriodic(int dir) const
{
    dir = dir ? 1 : 0;
    if (!ON_IsKnotVectorPeriodic(m_order[dir], m_cv_count[dir], m_knot[dir])) return false;
    // Compared along the first row only, as openNURBS does.
    for (int i = 0; i < m_order[dir] - 1; i++) {
        // The first order - 1 vertices must reappear at the end. With order 4 and 7 vertices, 0, 1
        // and 2 are compared with 4, 5 and 6.
        const int j = m_cv_count[dir] - m_order[dir] + 1 + i;
        const double* a = dir ? CV(0, i) : CV(i, 0);
        const double* b = dir ? CV(0, j) : CV(j, 0);
        if (!ON_PointsAreCoincident(m_dim, m_is_rat != 0, a, b)) return false;
    }
    return true;
}

bool ON_NurbsSurface::IsSingular(int side) const
{
    if (side < 0 || side > 3 || !m_cv) return false;
    // South/north run along u at v min/max; east/west along v at u max/min.
    const int perpendicular = (side == 0 || side == 2) ? 1 : 0;
    const int end = (side == 1 || side == 2) ? 1 : 0;
    // At an unclamped end the outermost vertices do not define the edge curve, so their
    // coincidence would not show that the edge shrinks to a point.
    if (!IsClamped(perpendicular, end)) return false;
    const int along = 1 - perpendicular;
    const int fixed = end ? m_cv_count[perpendicular] - 1 : 0;
    const int count = m_cv_count[along];
    const int stride = m_cv_stride[along];
    // For side 1, perpendicular is 0 and end is 1, so fixed is the last u index and the test runs
    // over CV(fixed, 0), CV(fixed, 1) and so on, stepping by m_cv_stride[1].
    const double* first = perpendicular ? CV(0, fixed) : CV(fixed, 0);
    return ON_PointsAreCoincident(m_dim, m_is_rat != 0, count, stride, first);
}

bool ON_NurbsSurface::Reverse(int dir)
{
    dir = dir ? 1 : 0;
    if (!IsValid()) return false;
    DestroyRuntimeCache();
    // Knots and vertices have to be reversed together; doing only one would change the shape and
    // not just its direction.
    ON_ReverseKnotVector(m_order[dir], m_cv_count[dir], m_knot[dir]);
    on_cv::ReverseGrid(*this, dir, m_cv_count[dir], m_cv_count[1 - dir]);
    return true;
}

bool ON_NurbsSurface::Transpose()
{
    if (!IsValid()) return false;
    // Built in a second surface because the row length changes, so moving vertices in place would
    // overwrite some still to be read. Orders, counts and knot arrays all swap directions.
    ON_NurbsSurface t(m_dim, m_is_rat != 0, m_order[1], m_order[0], m_cv_count[1], m_cv_count[0]);
    for (int dir = 0; dir < 2; dir++) std::memcpy(t.m_knot[1 - dir], m_knot[dir], sizeof(double) * KnotCount(dir));
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++) std::memcpy(t.CV(j, i), CV(i, j), sizeof(double) * CVSize());
    *this = t;
    return true;
}

bool ON_NurbsSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant,
                               int* hint) const
{
    if (!m_cv || !m_knot[0] || !m_knot[1]) return false;
    // The quadrant decides from which side a parameter lying on a knot is approached: 2 and 3 take
    // s from below, 3 and 4 take t from below, other values take both from above. Between knots
    // the choice has no effect.
    const int side_s = (quadrant == 2 || quadrant == 3) ? -1 : 1;
    const int side_t = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    // hint, when given, holds one span index per direction. It is read as a starting guess before
    // it is updated, so the caller must initialise both entries.
    const int i = ON_NurbsSpanIndex(m_order[0], m_cv_count[0], m_knot[0], s, side_s, hint ? hint[0] : 0);
    const int j = ON_NurbsSpanIndex(m_order[1], m_cv_count[1], m_knot[1], t, side_t, hint ? hint[1] : 0);
    if (hint) {
        hint[0] = i;
        hint[1] = j;
    }
    // Knots and vertices are shifted by the same span indices, so the evaluator sees just the
    // order[0] by order[1] block that influences this span.
    const double* knot[2] = {m_knot[0] + i, m_knot[1] + j};
    return ON_EvaluateNurbsSurfaceSpan(m_dim, m_is_rat != 0, m_order, knot, m_cv_stride, CV(i, j), der_count, s, t,
                                       v_stride, v);
}

// Packs the surface into one curve along dir, each curve vertex holding a whole line of surface
// vertices side by side. A rational 3D surface with 4 by 5 vertices becomes, for dir 0, 4 vertices
// of 5 * 4 = 20 coordinates. The curve is declared non-rational even when weights are among the
// coordinates, so they are blended like the rest. dir indexes arrays directly and must already be
// 0 or 1.
void ON_NurbsSurface::GetDirectionCurve(int dir, ON_NurbsCurve& curve) const
{
    const int cvs = CVSize(), other = m_cv_count[1 - dir];
    curve.Create(cvs * other, false, m_order[dir], m_cv_count[dir]);
    std::memcpy(curve.m_knot, m_knot[dir], sizeof(double) * KnotCount(dir));
    for (int i = 0; i < m_cv_count[dir]; i++)
        for (int k = 0; k < other; k++)
            std::memcpy(curve.CV(i) + k * cvs, dir ? CV(k, i) : CV(i, k), sizeof(double) * cvs);
}

// Inverse of GetDirectionCurve. The curve may bring a new order or vertex count along dir, while
// the other direction keeps its own. A curve whose dimension does not match is refused before
// anything changes.
bool ON_NurbsSurface::SetDirectionCurve(int dir, const ON_NurbsCurve& curve)
{
    const int cvs = CVSize(), other = m_cv_count[1 - dir];
    if (curve.m_dim != cvs * other) return false;
    const int dim = m_dim;
    const bool rat = m_is_rat != 0;
    int order[2] = {m_order[0], m_order[1]}, count[2] = {m_cv_count[0], m_cv_count[1]};
    // Create zeroes both knot arrays, so the knots of the direction that stays the same are saved
    // here and restored afterwards.
    std::vector<double> other_knots(m_knot[1 - dir], m_knot[1 - dir] + KnotCount(1 - dir));
    order[dir] = curve.m_order;
    count[dir] = curve.m_cv_count;
    if (!Create(dim, rat, order[0], order[1], count[0], count[1])) return false;
    std::memcpy(m_knot[dir], curve.m_knot, sizeof(double) * curve.KnotCount());
    std::memcpy(m_knot[1 - dir], other_knots.data(), sizeof(double) * other_knots.size());
    for (int i = 0; i < m_cv_count[dir]; i++)
        for (int k = 0; k < other; k++)
            std::memcpy(dir ? CV(k, i) : CV(i, k), curve.CV(i) + k * cvs, sizeof(double) * cvs);
    return true;
}

// Returns a new curve owned by the caller, or null for a bad dir, an invalid surface or a failed
// evaluation.
ON_Curve* ON_NurbsSurface::IsoCurve(int dir, double c) const
{
    if ((dir != 0 && dir != 1) || !IsValid()) return nullptr;
    // The curve varies along dir: its CVs are the other direction's rows evaluated at c.
    ON_NurbsCurve across;
    GetDirectionCurve(1 - dir, across);
    const int n = m_cv_count[dir], cvs = CVSize();
    std::vector<double> row(n * cvs);
    const int o = 1 - dir;
    // Side 1 selects the span above c when c lies on a knot.
    const int span = ON_NurbsSpanIndex(m_order[o], m_cv_count[o], m_knot[o], c, 1);
    // One evaluation of the packed curve yields all n vertices of the result. They stay in
    // homogeneous form when the surface is rational, so they can be copied over without dividing
    // by weights.
    if (!ON_EvaluateNurbsSpan(across.m_dim, false, across.m_order, across.m_knot + span, across.m_cv_stride,
                              across.CV(span), 0, c, across.m_dim, row.data()))
        return nullptr;
    auto* iso = new ON_NurbsCurve(m_dim, m_is_rat != 0, m_order[dir], n);
    std::memcpy(iso->m_knot, m_knot[dir], sizeof(double) * KnotCount(dir));
    for (int i = 0; i < n; i++) std::memcpy(iso->CV(i), row.data() + i * cvs, sizeof(double) * cvs);
    return iso;
}

// A null pointer asks for a new surface; a non-null one must be an ON_NurbsSurface and is
// overwritten. The same object for both sides is refused. On failure neither pointer changes.
bool ON_NurbsSurface::Split(int dir, double c, ON_Surface*& west_or_south_side, ON_Surface*& east_or_north_side) const
{
    dir = dir ? 1 : 0;
    ON_NurbsSurface* a = west_or_south_side ? ON_NurbsSurface::Cast(west_or_south_side) : nullptr;
    ON_NurbsSurface* b = east_or_north_side ? ON_NurbsSurface::Cast(east_or_north_side) : nullptr;
    if ((west_or_south_side && !a) || (east_or_north_side && !b) || (a && a == b) || !IsValid()) return false;
    ON_NurbsCurve dc;
    GetDirectionCurve(dir, dc);
    ON_Curve* l = nullptr;
    ON_Curve* r = nullptr;
    if (!dc.Split(c, l, r)) return false;
    // Takes ownership of the two curve halves so they are freed on each return below.
    std::unique_ptr<ON_Curve> lp(l), rp(r);
    // Both halves are completed in local copies before a or b is written, so an output may be this
    // very surface, and a failure here leaves no new surface to free.
    ON_NurbsSurface L(*this), R(*this);
    if (!L.SetDirectionCurve(dir, *ON_NurbsCurve::Cast(l)) || !R.SetDirectionCurve(dir, *ON_NurbsCurve::Cast(r)))
        return false;
    if (!a) a = new ON_NurbsSurface();
    if (!b) b = new ON_NurbsSurface();
    *a = L;
    *b = R;
    west_or_south_side = a;
    east_or_north_side = b;
    return true;
}

int ON_NurbsSurface::GetNurbForm(ON_NurbsSurface& nurbs_surface, double) const
{
    if (!IsValid()) return 0;
    if (&nurbs_surface != this) nurbs_surface = *this;
    return 1;
}

int ON_NurbsSurface::HasNurbForm() const
{
    return 1;
}

int ON_NurbsSurface::KnotCount(int dir) const
{
    dir = dir ? 1 : 0;
    return ON_KnotCount(m_order[dir], m_cv_count[dir]);
}

// Returns null outside the grid. The pointer leads straight into m_cv, even from a const surface,
// and is valid only until the array is replaced.
double* ON_NurbsSurface::CV(int i, int j) const
{
    if (!m_cv || i < 0 || j < 0 || i >= m_cv_count[0] || j >= m_cv_count[1]) return nullptr;
    return m_cv + i * m_cv_stride[0] + j * m_cv_stride[1];
}

// An index outside the grid also gives 1.0, just like a non-rational surface.
double ON_NurbsSurface::Weight(int i, int j) const
{
    const double* cv = CV(i, j);
    return (cv && m_is_rat) ? cv[m_dim] : 1.0;
}

bool ON_NurbsSurface::SetWeight(int i, int j, double weight)
{
    if (!CV(i, j) || (!m_is_rat && weight != 1.0 && !MakeRational())) return false;
    // Fetched again because MakeRational may have replaced the array.
    double* cv = CV(i, j);
    // Reached only for weight 1 on a non-rational surface, where there is nothing to store.
    if (!m_is_rat) return true;
    DestroyRuntimeCache();
    // Coordinates are scaled along with the weight so the point stays put. Stored (2, 4, 6) with
    // weight 2 is the point (1, 2, 3); a new weight of 4 gives s = 2 and stored (4, 8, 12).
    const double s = cv[m_dim] != 0.0 ? weight / cv[m_dim] : 0.0;
    for (int k = 0; k < m_dim; k++) cv[k] *= s;
    cv[m_dim] = weight;
    return true;
}

bool ON_NurbsSurface::SetCV(int i, int j, const ON_3dPoint& point)
{
    DestroyRuntimeCache();
    return on_cv::SetCVAt(CV(i, j), *this, point);
}

bool ON_NurbsSurface::SetCV(int i, int j, const ON_4dPoint& point)
{
    DestroyRuntimeCache();
    return on_cv::SetCVAt(CV(i, j), *this, point);
}

bool ON_NurbsSurface::GetCV(int i, int j, ON_3dPoint& point) const
{
    return on_cv::GetCVAt(CV(i, j), *this, point);
}

bool ON_NurbsSurface::GetCV(int i, int j, ON_4dPoint& point) const
{
    return on_cv::GetCVAt(CV(i, j), *this, point);
}

// An index out of range yields 0.0, which a caller cannot tell from a real knot of that value.
double ON_NurbsSurface::Knot(int dir, int knot_index) const
{
    dir = dir ? 1 : 0;
    return (m_knot[dir] && knot_index >= 0 && knot_index < KnotCount(dir)) ? m_knot[dir][knot_index] : 0.0;
}

// The value is not compared with its neighbours, so ordering is checked only when IsValid is
// called.
bool ON_NurbsSurface::SetKnot(int dir, int knot_index, double knot_value)
{
    dir = dir ? 1 : 0;
    if (!m_knot[dir] || knot_index < 0 || knot_index >= KnotCount(dir)) return false;
    DestroyRuntimeCache();
    m_knot[dir][knot_index] = knot_value;
    return true;
}

int ON_NurbsSurface::KnotMultiplicity(int dir, int knot_index) const
{
    dir = dir ? 1 : 0;
    return ON_KnotMultiplicity(m_order[dir], m_cv_count[dir], m_knot[dir], knot_index);
}

bool ON_NurbsSurface::MakeRational()
{
    return m_is_rat || SetRational(true);
}

// Rebuilds into r because adding or removing the weight changes CVSize and so the offset of the
// vertices. Pointers obtained from CV earlier must not be used afterwards.
bool ON_NurbsSurface::SetRational(bool rational)
{
    if (!m_cv) return false;
    ON_NurbsSurface r(m_dim, rational, m_order[0], m_order[1], m_cv_count[0], m_cv_count[1]);
    for (int dir = 0; dir < 2; dir++) std::memcpy(r.m_knot[dir], m_knot[dir], sizeof(double) * KnotCount(dir));
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++) on_cv::ConvertCV(CV(i, j), m_dim, m_is_rat != 0, r.CV(i, j), rational);
    *this = r;
    return true;
}

bool ON_NurbsSurface::MakeNonRational()
{
    return !m_is_rat || SetRational(false);
}

bool ON_NurbsSurface::ChangeDimension(int desired_dimension)
{
    if (desired_dimension < 1 || !m_cv) return false;
    if (desired_dimension == m_dim) return true;
    ON_NurbsSurface r(desired_dimension, m_is_rat != 0, m_order[0], m_order[1], m_cv_count[0], m_cv_count[1]);
    for (int dir = 0; dir < 2; dir++) std::memcpy(r.m_knot[dir], m_knot[dir], sizeof(double) * KnotCount(dir));
    for (int i = 0; i < m_cv_count[0]; i++)
        for (int j = 0; j < m_cv_count[1]; j++) {
            const double* src = CV(i, j);
            double* dst = r.CV(i, j);
            // Added coordinates become 0 and surplus ones are dropped.
            for (int k = 0; k < desired_dimension; k++) dst[k] = k < m_dim ? src[k] : 0.0;
            // The weight sits right after the last coordinate, so its index moves from m_dim to
            // desired_dimension.
            if (m_is_rat) dst[desired_dimension] = src[m_dim];
        }
    *this = r;
    return true;
}

// end is 0 for the start of the direction, 1 for its finish and 2 for both.
bool ON_NurbsSurface::IsClamped(int dir, int end) const
{
    dir = dir ? 1 : 0;
    return ON_IsKnotVectorClamped(m_order[dir], m_cv_count[dir], m_knot[dir], end);
}

namespace {

// Runs a curve operation on the surface seen as a curve in dir.
template <class Op>
bool InDirection(ON_NurbsSurface& srf, int dir, Op&& op, void (ON_NurbsSurface::*get)(int, ON_NurbsCurve&) const,
                 bool (ON_NurbsSurface::*set)(int, const ON_NurbsCurve&))
{
    // The operation works on a separate curve and the surface is written only if it succeeds, so a
    // failed operation leaves the surface as it was.
    ON_NurbsCurve c;
    (srf.*get)(dir, c);
    return op(c) && (srf.*set)(dir, c);
}

}  // namespace

bool ON_NurbsSurface::ClampEnd(int dir, int end)
{
    dir = dir ? 1 : 0;
    if (IsClamped(dir, end)) return true;
    return InDirection(
        *this, dir, [end](ON_NurbsCurve& c) { return c.ClampEnd(end); }, &ON_NurbsSurface::GetDirectionCurve,
        &ON_NurbsSurface::SetDirectionCurve);
}

// One curve insertion serves the whole surface, since each packed vertex carries a full line of
// surface vertices that are all blended with the same factors.
bool ON_NurbsSurface::InsertKnot(int dir, double knot_value, int knot_multiplicity)
{
    dir = dir ? 1 : 0;
    return InDirection(
        *this, dir, [&](ON_NurbsCurve& c) { return c.InsertKnot(knot_value, knot_multiplicity); },
        &ON_NurbsSurface::GetDirectionCurve, &ON_NurbsSurface::SetDirectionCurve);
}

bool ON_NurbsSurface::IncreaseDegree(int dir, int desired_degree)
{
    dir = dir ? 1 : 0;
    // Returning early avoids a rebuild and keeps the runtime cache.
    if (desired_degree == Degree(dir)) return true;
    return InDirection(
        *this, dir, [&](ON_NurbsCurve& c) { return c.IncreaseDegree(desired_degree); },
        &ON_NurbsSurface::GetDirectionCurve, &ON_NurbsSurface::SetDirectionCurve);
}

bool ON_NurbsSurface::Trim(int dir, const ON_Interval& domain)
{
    dir = dir ? 1 : 0;
    return InDirection(
        *this, dir, [&](ON_NurbsCurve& c) { return c.Trim(domain); }, &ON_NurbsSurface::GetDirectionCurve,
        &ON_NurbsSurface::SetDirectionCurve);
}

bool ON_NurbsSurface::ConvertSpanToBezier(int span_index0, int span_index1, ON_BezierSurface& bez) const
{
    const int si[2] = {span_index0, span_index1};
    for (int dir = 0; dir < 2; dir++) {
        if (si[dir] < 0 || si[dir] > m_cv_count[dir] - m_order[dir] || !m_knot[dir]) return false;
        // Span indices count empty intervals too, and those have no Bezier piece. With order 3 and
        // knots 0 0 1 1 2 2, spans 0 and 2 pass, but span 1 runs from 1 to 1 and is refused.
        if (!(m_knot[dir][si[dir] + m_order[dir] - 2] < m_knot[dir][si[dir] + m_order[dir] - 1])) return false;
    }
    if (!bez.Create(m_dim, m_is_rat != 0, m_order[0], m_order[1])) return false;
    const int cvs = CVSize();
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) std::memcpy(bez.CV(i, j), CV(si[0] + i, si[1] + j), sizeof(double) * cvs);
    // Convert every column in u, then every row in v.
    for (int dir = 0; dir < 2; dir++) {
        const double* k = m_knot[dir] + si[dir];
        const double t0 = k[m_order[dir] - 2], t1 = k[m_order[dir] - 1];
        for (int r = 0; r < m_order[1 - dir]; r++) {
            double* first = dir ? bez.CV(r, 0) : bez.CV(0, r);
            // Converts one line of vertices in place, stepping by the stride of dir. All cvs
            // values count as plain coordinates, weights included, so rational spans need no
            // separate path.
            if (!ON_ConvertNurbSpanToBezier(cvs, m_order[dir], bez.m_cv_stride[dir], first, k, t0, t1)) return false;
        }
    }
    return true;
}

// Makes copies of both curves compatible in rationality, degree, dimension, domain and knots, so
// that vertices with the same index can be joined by straight lines. This surface stays untouched
// until the copies match. Returns 0 on failure, otherwise the larger of the two conversion codes.
int ON_NurbsSurface::CreateRuledSurface(const ON_Curve& curveA, const ON_Curve& curveB,
                                        const ON_Interval* curveA_domain, const ON_Interval* curveB_domain)
{
    ON_NurbsCurve A, B;
    const int rcA = curveA.GetNurbForm(A, 0.0, curveA_domain);
    const int rcB = curveB.GetNurbForm(B, 0.0, curveB_domain);
    if (!rcA || !rcB) return 0;
    // A surface has a single vertex layout, so if either curve has weights both need them.
    if (A.IsRational() || B.IsRational()) {
        A.MakeRational();
        B.MakeRational();
    }
    const int degree = std::max(A.Degree(), B.Degree());
    if (!A.IncreaseDegree(degree) || !B.IncreaseDegree(degree)) return 0;
    const int dim = std::max(3, std::max(A.m_dim, B.m_dim));
    if (!A.ChangeDimension(dim) || !B.ChangeDimension(dim) || !A.ClampEnd(2) || !B.ClampEnd(2)) return 0;
    // The shorter domain takes the longer one.
    if (A.Domain().Length() >= B.Domain().Length())
        B.SetDomain(A.Domain()[0], A.Domain()[1]);
    else
        A.SetDomain(B.Domain()[0], B.Domain()[1]);
    // Merge the knot vectors: nearly equal knots are snapped, the others inserted.
    for (int pass = 0; pass < 2; pass++) {
        // The first pass gives B the interior knots of A, the second gives A those of B. End knots
        // are skipped because clamping and the shared domain have dealt with them.
        ON_NurbsCurve& from = pass ? B : A;
        ON_NurbsCurve& to = pass ? A : B;
        const ON_Interval d = from.Domain();
        for (int i = from.m_order - 1; i < from.m_cv_count - 1; i++) {
            const double k = from.m_knot[i];
            if (i > from.m_order - 1 && k == from.m_knot[i - 1]) continue;
            // Snapping comes before counting so that two nearly equal knots do not end up
            // enclosing a sliver span. The tolerance follows domain length and knot size: on a
            // domain 0 to 1 with k = 0.5 it is 1.5 * ON_SQRT_EPSILON.
            for (int j = 0; j < to.KnotCount(); j++)
                if (to.m_knot[j] != k && std::fabs(to.m_knot[j] - k) <= ON_SQRT_EPSILON * (d.Length() + std::fabs(k)))
                    to.m_knot[j] = k;
            const int want = from.KnotMultiplicity(i);
            int have = 0;
            for (int j = 0; j < to.KnotCount(); j++) have += to.m_knot[j] == k ? 1 : 0;
            // want is the total multiplicity, not an increment: if one curve has 0.5 twice and the
            // other once, the second is asked for 2.
            if (have < want && !to.InsertKnot(k, want)) return 0;
        }
    }
    // The surface keeps a single knot vector for both edges, so counts and knots must agree
    // exactly.
    if (A.m_cv_count != B.m_cv_count) return 0;
    for (int i = 0; i < A.KnotCount(); i++)
        if (A.m_knot[i] != B.m_knot[i]) return 0;
    // Order 2 with two vertices makes the second direction linear, running from A at 0 to B at 1.
    if (!Create(dim, A.IsRational(), A.m_order, 2, A.m_cv_count, 2)) return 0;
    std::memcpy(m_knot[0], A.m_knot, sizeof(double) * A.KnotCount());
    m_knot[1][0] = 0.0;
    m_knot[1][1] = 1.0;
    for (int i = 0; i < A.m_cv_count; i++) {
        std::memcpy(CV(i, 0), A.CV(i), sizeof(double) * CVSize());
        std::memcpy(CV(i, 1), B.CV(i), sizeof(double) * CVSize());
    }
    return std::max(rcA, rcB);
}

// A Bezier patch is a NURBS surface with one span, so vertices are copied as they are and only
// knots have to be supplied.
int ON_BezierSurface::GetNurbForm(ON_NurbsSurface& srf) const
{
    if (!IsValid() || m_order[0] < 2 || m_order[1] < 2 ||
        !srf.Create(m_dim, m_is_rat != 0, m_order[0], m_order[1], m_order[0], m_order[1]))
        return 0;
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) std::memcpy(srf.CV(i, j), CV(i, j), sizeof(double) * CVSize());
    for (int dir = 0; dir < 2; dir++)
        for (int i = 0; i < m_order[dir] - 1; i++) {
            // Writes order - 1 zeros and then order - 1 ones, such as 0 0 0 1 1 1 for order 4,
            // which clamps both ends of the domain 0 to 1.
            srf.m_knot[dir][i] = 0.0;
            srf.m_knot[dir][m_order[dir] - 1 + i] = 1.0;
        }
    return 1;
}
