/*
 * Sweeps a planar profile curve along a straight path and presents the result as a surface that
 * can be evaluated, boxed, transformed and converted. A frame at each path end, tilted and
 * stretched where that end is mitred, becomes one matrix per end, and evaluation, bounding box and
 * NURBS form are all built from those two matrices. The object owns its profile: an outer curve is
 * set first, then closed holes are added as further segments of one chain. Edits to path, profile
 * or parameters drop the cached runtime data.
 */
#include "opennurbs_extrusion.h"

#include <cmath>
#include <utility>
#include <vector>

#include "opennurbs.h"
#include "profile_box.h"

ON_OBJECT_IMPLEMENT(ON_Extrusion, ON_Surface, "36F53175-72B8-4d47-BF1F-B4E6FC24F4B9");

namespace {

// A mitre normal is used only when it is a unit vector leaning less than about 89 degrees from the path.
bool UsableMiter(bool have, const ON_3dVector& N)
{
    // N.z is later used as a divisor, so this bound keeps the mitre stretch 1 / N.z below 64.
    return have && N.IsUnitVector() && N.z > 1.0 / 64.0;
}

// Blending entry by entry does not give a rotation in between, but it is right for a ruled
// surface: the blended matrix sends a point p to (1 - s) * (a * p) + s * (b * p), on the straight
// line between its two end positions.
ON_Xform Blend(const ON_Xform& a, const ON_Xform& b, double s)
{
    ON_Xform m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m_xform[i][j] = (1.0 - s) * a.m_xform[i][j] + s * b.m_xform[i][j];
    return m;
}

}  // namespace

ON_Extrusion::ON_Extrusion() = default;

// Assignment runs Destroy, which deletes m_profile, so that member must already hold its null
// initial value when the body starts.
ON_Extrusion::ON_Extrusion(const ON_Extrusion& src) : ON_Surface(src)
{
    *this = src;
}

ON_Extrusion& ON_Extrusion::operator=(const ON_Extrusion& src)
{
    // Without this test, Destroy would delete the very profile that is duplicated further down.
    if (this == &src) return *this;
    ON_Surface::operator=(src);
    Destroy();
    m_path = src.m_path;
    m_t = src.m_t;
    m_up = src.m_up;
    for (int i = 0; i < 2; ++i) {
        m_bHaveN[i] = src.m_bHaveN[i];
        m_N[i] = src.m_N[i];
        m_bCap[i] = src.m_bCap[i];
    }
    m_path_domain = src.m_path_domain;
    m_bTransposed = src.m_bTransposed;
    // A deep copy is needed because each extrusion deletes its own profile; a shared pointer would
    // be deleted twice.
    m_profile = src.m_profile ? src.m_profile->DuplicateCurve() : nullptr;
    m_profile_count = src.m_profile_count;
    return *this;
}

ON_Extrusion::~ON_Extrusion()
{
    Destroy();
}

// Clears the profile and the cache but leaves path, up direction, mitre normals and cap flags as
// they are. SetOuterProfile refuses to replace an existing profile, so this has to run before a
// new one can be set.
void ON_Extrusion::Destroy()
{
    DestroyRuntimeCache();
    delete m_profile;
    m_profile = nullptr;
    m_profile_count = 0;
}

bool ON_Extrusion::IsValid(ON_TextLog* text_log) const
{
    auto fail = [text_log](const char* why) {
        if (text_log) text_log->Print("ON_Extrusion: %s\n", why);
        return false;
    };
    // The negated comparison also rejects a NaN length, which a plain "<=" test would let through.
    if (!m_path.IsValid() || !(m_path.Length() > ON_ZERO_TOLERANCE)) return fail("the path is not a line segment");
    if (!m_t.IsIncreasing() || m_t[0] < 0.0 || m_t[1] > 1.0) return fail("the used part of the path is not in [0,1]");
    if (!m_up.IsUnitVector() || std::fabs(m_up * m_path.Tangent()) > ON_SQRT_EPSILON)
        return fail("the up direction is not a unit vector perpendicular to the path");
    if (!m_path_domain.IsIncreasing()) return fail("the path domain is not increasing");
    if (!m_profile || m_profile_count < 1) return fail("there is no profile");
    if (!m_profile->IsValid(text_log)) return fail("the profile is not valid");
    // Profile() finds a profile by segment index, so several profiles need exactly one closed
    // segment each. A single profile may itself be a polycurve, which is why the count is stored
    // and not read from the curve type.
    if (m_profile_count > 1) {
        const ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile);
        if (!poly || poly->Count() != m_profile_count) return fail("several profiles without one segment each");
        for (int i = 0; i < m_profile_count; ++i)
            if (!poly->SegmentCurve(i) || !poly->SegmentCurve(i)->IsClosed())
                return fail("an open profile among several");
    }
    return true;
}

// The members are written after the last check, so a false return leaves the old path and up
// direction in place.
bool ON_Extrusion::SetPathAndUp(ON_3dPoint A, ON_3dPoint B, ON_3dVector up)
{
    const ON_Line path(A, B);
    if (!path.IsValid() || !(path.Length() > ON_ZERO_TOLERANCE)) return false;
    const ON_3dVector T = path.Tangent();
    // Removes the part of up that runs along the path. With T = (0,0,1), up = (0,3,4) becomes
    // (0,3,0) and then (0,1,0). An up parallel to the path leaves nothing to unitize and is
    // refused.
    up = up - (up * T) * T;
    if (!up.Unitize()) return false;
    m_path = path;
    m_up = up;
    m_t = ON_Interval(0.0, 1.0);
    DestroyRuntimeCache();
    return true;
}

ON_3dPoint ON_Extrusion::PathStart() const
{
    // m_t selects the used part of the path: with m_t = [0.25, 0.75] on a line from z = 0 to z =
    // 8, the start is at z = 2 and the end at z = 6.
    return m_path.PointAt(m_t[0]);
}
ON_3dPoint ON_Extrusion::PathEnd() const
{
    return m_path.PointAt(m_t[1]);
}
ON_3dVector ON_Extrusion::PathTangent() const
{
    return m_path.Tangent();
}

// A stored count that disagrees with the chain gives 0, so callers that loop over or index
// profiles see none instead of a wrong segment.
int ON_Extrusion::ProfileCount() const
{
    if (!m_profile) return 0;
    if (m_profile_count > 1) {
        const ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile);
        return poly && poly->Count() == m_profile_count ? m_profile_count : 0;
    }
    return 1;
}

// On success the extrusion owns the curve and will delete it; after a false return it still
// belongs to the caller.
bool ON_Extrusion::SetOuterProfile(ON_Curve* outer_profile, bool bCap)
{
    if (!outer_profile || m_profile) return false;
    if (!outer_profile->ChangeDimension(2)) return false;
    m_profile = outer_profile;
    m_profile_count = 1;
    // An open profile bounds no area, so a request for caps is dropped for it.
    m_bCap[0] = m_bCap[1] = bCap && outer_profile->IsClosed();
    DestroyRuntimeCache();
    return true;
}

bool ON_Extrusion::AddInnerProfile(ON_Curve* inner_profile)
{
    if (!inner_profile || !m_profile || !m_profile->IsClosed() || !inner_profile->IsClosed()) return false;
    if (!inner_profile->ChangeDimension(2)) return false;
    ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile);
    // The test is on the count, not the curve type. An outer profile that is itself a polycurve of
    // four lines must be wrapped whole as one segment, or its lines would be counted as four
    // profiles.
    if (m_profile_count == 1) {
        // The outer profile becomes the first segment of a chain of closed segments.
        poly = new ON_PolyCurve();
        poly->Append(m_profile);
        m_profile = poly;
    }
    if (!poly) return false;
    // Each segment keeps its own domain in the chain.
    const ON_Interval last = poly->SegmentDomain(poly->Count() - 1);
    const ON_Interval d = inner_profile->Domain();
    // After an outer profile over [0,4], a hole over [0,2] is moved to [4,6], so its own
    // parameters match its place in the chain.
    if (d[0] != last[1]) inner_profile->SetDomain(last[1], last[1] + d.Length());
    poly->Append(inner_profile);
    m_profile_count = poly->Count();
    DestroyRuntimeCache();
    return true;
}

// The returned curve still belongs to the extrusion. A count above 1 has already proved that
// m_profile is a polycurve, so the cast below cannot give null.
const ON_Curve* ON_Extrusion::Profile(int profile_index) const
{
    const int count = ProfileCount();
    if (profile_index < 0 || profile_index >= count) return nullptr;
    if (count == 1) return m_profile;
    return ON_PolyCurve::Cast(m_profile)->SegmentCurve(profile_index);
}

int ON_Extrusion::IsCapped() const
{
    if (!m_bCap[0] && !m_bCap[1]) return 0;
    const ON_Curve* outer = Profile(0);
    if (!outer || !outer->IsClosed()) return 0;
    // Bit 1 stands for the start cap and bit 2 for the end cap, so 3 means both; BrepForm tests
    // the bits separately.
    return m_bCap[0] ? (m_bCap[1] ? 3 : 1) : 2;
}

// Uses the same bits as IsCapped. A normal of (0,0,1) is a plain square end and sets no bit.
int ON_Extrusion::IsMitered() const
{
    int rc = 0;
    for (int e = 0; e < 2; ++e)
        if (UsableMiter(m_bHaveN[e], m_N[e]) && (m_N[e].x != 0.0 || m_N[e].y != 0.0)) rc |= 1 << e;
    return rc;
}

bool ON_Extrusion::GetEndFrame(int end, ON_Xform& frame) const
{
    const ON_3dPoint P = m_path.PointAt(m_t[end ? 1 : 0]);
    ON_3dVector T = m_path.Tangent();
    ON_3dVector U = m_up;
    if (!U.IsUnitVector() && !U.Unitize()) return false;
    // X, up and T form a right-handed frame: profile x goes to X, profile y to up, and z along the
    // path. With T = (0,0,1) and up = (0,1,0), X is (1,0,0) and the frame does not rotate at all.
    // An up parallel to the path gives a zero X and fails.
    ON_3dVector X = ON_CrossProduct(U, T);
    if (!X.IsUnitVector() && !X.Unitize()) return false;
    if (!T.IsValid()) return false;
    frame = ON_Xform(1.0);
    const ON_3dVector col[3] = {X, U, T};
    for (int j = 0; j < 3; ++j) {
        frame.m_xform[0][j] = col[j].x;
        frame.m_xform[1][j] = col[j].y;
        frame.m_xform[2][j] = col[j].z;
    }
    frame.m_xform[0][3] = P.x;
    frame.m_xform[1][3] = P.y;
    frame.m_xform[2][3] = P.z;
    return true;
}

// Splits a mitred end into a stretch within the profile plane and a tilt of that plane. The
// stretch makes up for what the tilt shortens, so the side walls stay parallel to the path.
bool ON_Extrusion::GetEndTransformations(int end, ON_Xform& rot3d, ON_Xform& scale2d) const
{
    end = end ? 1 : 0;
    if (!GetEndFrame(end, rot3d)) return false;
    scale2d = ON_Xform(1.0);
    const ON_3dVector N = m_N[end];
    if (!UsableMiter(m_bHaveN[end], N)) return true;
    const double cosa = N.z;
    ON_3dVector A(-N.y, N.x, 0.0);
    const double sina = A.Length();
    // A normal straight along the path has no tilt axis; the plain frame and identity scale
    // already set are the answer.
    if (!A.Unitize()) return true;
    // Stretches by 1 / cosa at right angles to the tilt axis A and by 1 along it. For N = (0.6, 0,
    // 0.8), A is (0,1,0), c is -0.25 and the x scale is 1.25: a point at x = 4 goes to 5, and the
    // tilt takes it to (4, 0, -3), which lies in the mitre plane with its x unchanged.
    const double c = 1.0 - 1.0 / cosa;
    scale2d.m_xform[0][0] = 1.0 - c * A.y * A.y;
    scale2d.m_xform[0][1] = c * A.x * A.y;
    scale2d.m_xform[1][0] = scale2d.m_xform[0][1];
    scale2d.m_xform[1][1] = 1.0 - c * A.x * A.x;
    ON_Xform R;
    R.Rotation(sina, cosa, A, ON_3dPoint(0.0, 0.0, 0.0));
    // R stands on the right so that it acts in profile coordinates, before the frame, and the
    // plane pivots about the path's end point.
    rot3d = rot3d * R;
    return true;
}

// Here s is the fraction of the used path, 0 at its start and 1 at its end, not a value from
// m_path_domain.
bool ON_Extrusion::GetProfileTransformation(double s, ON_Xform& xform) const
{
    ON_Xform end[2];
    for (int e = 0; e < 2; ++e) {
        ON_Xform rot, scale;
        if (!GetEndTransformations(e, rot, scale)) return false;
        end[e] = rot * scale;
    }
    // The exact ends skip the blend, so they carry no rounding from it.
    xform = s == 0.0 ? end[0] : s == 1.0 ? end[1] : Blend(end[0], end[1], s);
    return true;
}

// Enough because each matrix keeps the profile inside the image of its box, and the surface lies
// on straight lines between the two ends. The result can be larger than the tightest box.
bool ON_Extrusion::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    // The corners of the profile's box, carried to both ends.
    ON_BoundingBox profile_box;
    if (!m_profile || !ON_ProfileBoundingBox(*m_profile, profile_box, false)) return false;
    ON_BoundingBox box;
    for (int e = 0; e < 2; ++e) {
        ON_Xform M;
        if (!GetProfileTransformation(e, M)) return false;
        for (int k = 0; k < 4; ++k) {
            const ON_3dPoint corner((k & 1) ? profile_box.m_max.x : profile_box.m_min.x,
                                    (k & 2) ? profile_box.m_max.y : profile_box.m_min.y, 0.0);
            const ON_3dPoint p = M * corner;
            if (box.IsValid())
                box.Set(p, true);
            else
                box = ON_BoundingBox(p, p);
        }
    }
    if (bGrowBox) {
        const ON_BoundingBox old{ON_3dPoint(boxmin), ON_3dPoint(boxmax)};
        if (old.IsValid()) box.Union(old);
    }
    for (int i = 0; i < 3; ++i) {
        boxmin[i] = box.m_min[i];
        boxmax[i] = box.m_max[i];
    }
    return true;
}

bool ON_Extrusion::Transform(const ON_Xform& xform)
{
    // Similarities that keep the handedness: the profile plane may scale uniformly.
    ON_Xform F;
    if (!GetEndFrame(0, F)) return false;
    const ON_3dVector X(F.m_xform[0][0], F.m_xform[1][0], F.m_xform[2][0]);
    const ON_3dVector X1 = xform * X, U1 = xform * m_up, T1 = xform * m_path.Tangent();
    const double k = X1.Length();
    // X and up must grow by the same factor k and all three directions must stay perpendicular and
    // right-handed. The length of T1 is not compared with k: for a path along z, scaling by
    // (2,2,5) passes with k = 2.
    if (!(k > ON_ZERO_TOLERANCE) || std::fabs(U1.Length() - k) > ON_SQRT_EPSILON * k ||
        std::fabs(X1 * U1) > ON_SQRT_EPSILON * k * k || std::fabs(X1 * T1) > ON_SQRT_EPSILON * k * T1.Length() ||
        std::fabs(U1 * T1) > ON_SQRT_EPSILON * k * T1.Length() || ON_CrossProduct(U1, T1) * X1 <= 0.0)
        return false;
    ON_Line path = m_path;
    if (!path.Transform(xform)) return false;
    // The path passes through the profile origin, so scaling about that origin matches the 3d
    // scaling. This step can fail, so it comes before the new path and up are stored.
    if (std::fabs(k - 1.0) > ON_SQRT_EPSILON && m_profile) {
        const ON_Xform scale = ON_Xform::DiagonalTransformation(k, k, 1.0);
        if (!m_profile->Transform(scale)) return false;
    }
    ON_3dVector up = U1;
    up.Unitize();
    m_path = path;
    m_up = up;
    DestroyRuntimeCache();
    return ON_Surface::Transform(xform);
}

// Any nonzero dir counts as 1. With several profiles the profile direction covers the whole chain,
// holes included.
ON_Interval ON_Extrusion::Domain(int dir) const
{
    if ((dir ? 1 : 0) == PathParameter()) return m_path_domain;
    return m_profile ? m_profile->Domain() : ON_Interval();
}

bool ON_Extrusion::SetDomain(int dir, double t0, double t1)
{
    if (!(t0 < t1)) return false;
    if ((dir ? 1 : 0) == PathParameter()) {
        m_path_domain.Set(t0, t1);
        DestroyRuntimeCache();
        return true;
    }
    DestroyRuntimeCache();
    return m_profile && m_profile->SetDomain(t0, t1);
}

int ON_Extrusion::SpanCount(int dir) const
{
    if ((dir ? 1 : 0) == PathParameter()) return 1;
    return m_profile ? m_profile->SpanCount() : 0;
}

bool ON_Extrusion::GetSpanVector(int dir, double* span_vector) const
{
    if (!span_vector) return false;
    if ((dir ? 1 : 0) == PathParameter()) {
        span_vector[0] = m_path_domain[0];
        span_vector[1] = m_path_domain[1];
        return true;
    }
    return m_profile && m_profile->GetSpanVector(span_vector);
}

int ON_Extrusion::Degree(int dir) const
{
    if ((dir ? 1 : 0) == PathParameter()) return 1;
    return m_profile ? m_profile->Degree() : 0;
}

bool ON_Extrusion::IsClosed(int dir) const
{
    if ((dir ? 1 : 0) == PathParameter()) return false;
    // Several closed profiles do not make a closed direction, because the parameter runs from one
    // loop on to the next.
    return ProfileCount() == 1 && m_profile->IsClosed();
}

bool ON_Extrusion::IsPeriodic(int dir) const
{
    if ((dir ? 1 : 0) == PathParameter()) return false;
    return ProfileCount() == 1 && m_profile->IsPeriodic();
}

bool ON_Extrusion::Reverse(int dir)
{
    // Either reversal would mirror the profile or turn the path around, which this form cannot hold.
    (void)dir;
    return false;
}

// The stored geometry stays the same; methods that read the flag swap the roles of the two
// parameters.
bool ON_Extrusion::Transpose()
{
    m_bTransposed = !m_bTransposed;
    DestroyRuntimeCache();
    return true;
}

bool ON_Extrusion::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant, int* hint) const
{
    if (!m_profile || der_count < 0 || v_stride < 3 || !v) return false;
    double u = s, w = t;  // profile parameter, path parameter
    if (m_bTransposed) std::swap(u, w);
    ON_Xform M0, M1;
    if (!GetProfileTransformation(0.0, M0) || !GetProfileTransformation(1.0, M1)) return false;
    const double len = m_path_domain.Length();
    if (!(len != 0.0)) return false;
    const double frac = m_path_domain.NormalizedParameterAt(w);
    const ON_Xform M = Blend(M0, M1, frac);
    ON_Xform D;
    // The derivative of the blended matrix by the path parameter is constant. An unmitred path of
    // length 5 over the domain [0,10] gives a translation column of length 0.5.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) D.m_xform[i][j] = (M1.m_xform[i][j] - M0.m_xform[i][j]) / len;
    // The side of the profile parameter a quadrant asks for: NE and SE lie above s, NE and NW above t.
    const int side = m_bTransposed ? (quadrant == 1 || quadrant == 2 ? 1
                                      : quadrant                     ? -1
                                                                     : 0)
                                   : (quadrant == 1 || quadrant == 4 ? 1
                                      : quadrant                     ? -1
                                                                     : 0);
    const int dim = m_profile->Dimension();
    std::vector<double> p(static_cast<size_t>(dim) * (der_count + 1), 0.0);
    if (!m_profile->Evaluate(u, der_count, dim, p.data(), side, hint)) return false;
    auto profile = [&](int k) {
        const double* q = &p[static_cast<size_t>(k) * dim];
        return ON_3dVector(q[0], dim > 1 ? q[1] : 0.0, dim > 2 ? q[2] : 0.0);
    };
    // The weight is 1 for a point and 0 for a derivative, since a derivative must not pick up the
    // translation column.
    auto apply = [](const ON_Xform& X, const ON_3dVector& a, double wgt) {
        return ON_3dVector(
            X.m_xform[0][0] * a.x + X.m_xform[0][1] * a.y + X.m_xform[0][2] * a.z + X.m_xform[0][3] * wgt,
            X.m_xform[1][0] * a.x + X.m_xform[1][1] * a.y + X.m_xform[1][2] * a.z + X.m_xform[1][3] * wgt,
            X.m_xform[2][0] * a.x + X.m_xform[2][1] * a.y + X.m_xform[2][2] * a.z + X.m_xform[2][3] * wgt);
    };
    int out = 0;
    // Results are written in the order S, Ds, Dt, Dss, Dst, Dtt and so on, (n + 1)(n + 2) / 2
    // vectors for der_count n, so v needs room for that many strides.
    for (int order = 0; order <= der_count; ++order) {
        for (int j = 0; j <= order; ++j) {
            // j derivatives in t, order - j in s.
            const int ns = order - j, nt = j;
            const int nu = m_bTransposed ? nt : ns, nw = m_bTransposed ? ns : nt;
            // Stays zero for two or more derivatives along the path, because the surface is linear
            // in that direction.
            ON_3dVector r(0.0, 0.0, 0.0);
            if (nw == 0)
                r = apply(M, profile(nu), nu == 0 ? 1.0 : 0.0);
            else if (nw == 1)
                r = apply(D, profile(nu), nu == 0 ? 1.0 : 0.0);
            double* o = v + static_cast<size_t>(out) * v_stride;
            o[0] = r.x;
            o[1] = r.y;
            o[2] = r.z;
            ++out;
        }
    }
    return true;
}

int ON_Extrusion::GetNurbForm(ON_NurbsSurface& srf, double tolerance) const
{
    // A chain of separate loops is not one continuous curve, so extrusions with holes have no
    // single NURBS surface.
    if (ProfileCount() != 1) return 0;
    ON_NurbsCurve nc;
    const int rc = m_profile->GetNurbForm(nc, tolerance);
    if (rc <= 0 || !nc.ChangeDimension(3)) return 0;
    ON_Xform M0, M1;
    if (!GetProfileTransformation(0.0, M0) || !GetProfileTransformation(1.0, M1)) return 0;
    // The profile placed at the path start and at its end gives the two control point rows; order
    // 2 across them draws the straight walls, mitred or not.
    ON_NurbsCurve c0 = nc, c1 = nc;
    if (!c0.Transform(M0) || !c1.Transform(M1)) return 0;
    if (!srf.Create(3, nc.IsRational(), nc.Order(), 2, nc.CVCount(), 2)) return 0;
    for (int i = 0; i < nc.KnotCount(); ++i) srf.SetKnot(0, i, nc.Knot(i));
    srf.SetKnot(1, 0, m_path_domain[0]);
    srf.SetKnot(1, 1, m_path_domain[1]);
    const int cvsize = srf.CVSize();
    for (int i = 0; i < nc.CVCount(); ++i) {
        const double* a = c0.CV(i);
        const double* b = c1.CV(i);
        double* s0 = srf.CV(i, 0);
        double* s1 = srf.CV(i, 1);
        for (int k = 0; k < cvsize; ++k) {
            s0[k] = a[k];
            s1[k] = b[k];
        }
    }
    // The surface is filled as (profile, path) and swapped last, so the loops above need no
    // transposed case.
    if (m_bTransposed) srf.Transpose();
    return rc;
}

int ON_Extrusion::HasNurbForm() const
{
    return ProfileCount() == 1 ? m_profile->HasNurbForm() : 0;
}

ON_SumSurface* ON_Extrusion::SumSurfaceForm(ON_SumSurface* sum_surface) const
{
    // A sum surface repeats one section unchanged along the path, which a mitred end does not
    // allow.
    if (!m_profile || !m_path.IsValid() || IsMitered()) return nullptr;
    const ON_Curve* profile = m_profile;
    ON_Interval profile_domain = m_profile->Domain();
    if (m_profile_count == 1) {
        const ON_PolyCurve* poly = ON_PolyCurve::Cast(m_profile);
        // Unwraps a chain of one segment; the chain's domain was saved above and is put back on
        // the copy.
        if (poly && poly->Count() == 1) profile = poly->SegmentCurve(0);
    }
    ON_Curve* A = profile->DuplicateCurve();
    if (!A) return nullptr;
    A->SetDomain(profile_domain[0], profile_domain[1]);
    if (A->IsLinear() && !ON_LineCurve::Cast(A)) {
        ON_LineCurve* line = new ON_LineCurve(A->PointAtStart(), A->PointAtEnd());
        line->SetDomain(profile_domain[0], profile_domain[1]);
        delete A;
        A = line;
    }
    ON_Xform M0;
    // M0 yields 3d points, so the copy must be raised to three dimensions before it is
    // transformed.
    if (!A->ChangeDimension(3) || !GetProfileTransformation(0.0, M0) || (!M0.IsIdentity() && !A->Transform(M0))) {
        delete A;
        return nullptr;
    }
    ON_LineCurve* B = new ON_LineCurve(ON_3dPoint(0.0, 0.0, 0.0), ON_3dPoint(m_path.to - m_path.from));
    B->SetDomain(m_path_domain[0], m_path_domain[1]);
    ON_SumSurface* sum = sum_surface ? sum_surface : new ON_SumSurface();
    // A surface passed in is cleared only here, after the last failure return, so a null result
    // leaves it untouched.
    sum->Destroy();
    if (m_bTransposed)
        sum->Create(B, A);
    else
        sum->Create(A, B);
    // M0 has already placed A in space and B starts at the origin, so any other base point would
    // shift the surface.
    sum->m_basepoint = ON_3dVector(0.0, 0.0, 0.0);
    return sum;
}
