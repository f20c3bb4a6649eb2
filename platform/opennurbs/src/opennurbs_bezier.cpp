/*
 * Stores Bezier curves and tensor-product patches as flat arrays of control vertices (CVs) and
 * evaluates, converts, splits, trims and transforms them over the parameter range 0 to 1. Create
 * sizes the storage and sets the strides; the other methods reach the vertices through CV(), which
 * gives null for a bad index. Rational vertices are homogeneous, with the weight after the
 * coordinates, so splitting, degree raising and isocurve extraction treat the weight as one more
 * coordinate. Trimming is done by up to two splits. Operations that rebuild an object fill a
 * temporary first, because Create zeroes the storage they read from.
 */
#include "opennurbs_bezier.h"

#include <cstring>
#include <vector>

#include "cv_util.h"
#include "opennurbs_evaluate_nurbs.h"

// De Casteljau subdivision: each level blends neighbouring points at t, and the end points of the
// levels are the CVs of the two halves. Scalar CVs 0 2 4 at t = 0.5 give the levels 0 2 4, then 1
// 3, then 2, so left receives 0 1 2 and right receives 2 3 4. Both outputs are packed, cvdim
// doubles per CV, whatever the input stride.
void ON_SplitBezierCVs(int cvdim, int order, int stride, const double* cv, double t, double* left, double* right)
{
    // The blending overwrites its points, so it runs on a packed copy and leaves cv as it was.
    on_cv::Scratch<64> work(std::size_t(cvdim) * order);
    for (int i = 0; i < order; i++) std::memcpy(work.data() + i * cvdim, cv + i * stride, sizeof(double) * cvdim);
    const double s = 1.0 - t;
    // left[i] is the first point of level i, right[order-1-i] the last.
    for (int level = 0; level < order; level++) {
        std::memcpy(left + level * cvdim, work.data(), sizeof(double) * cvdim);
        std::memcpy(right + (order - 1 - level) * cvdim, work.data() + (order - 1 - level) * cvdim,
                    sizeof(double) * cvdim);
        // Going upward in i makes the in-place update valid: b still holds the previous level's
        // value when a is overwritten. One point fewer remains after each pass.
        for (int i = 0; i + 1 < order - level; i++) {
            double* a = work.data() + i * cvdim;
            const double* b = a + cvdim;
            for (int m = 0; m < cvdim; m++) a[m] = (t == 0.5) ? 0.5 * (a[m] + b[m]) : s * a[m] + t * b[m];
        }
    }
    // The two halves share the split point exactly.
    std::memcpy(right, left + (order - 1) * cvdim, sizeof(double) * cvdim);
}

// ---------------------------------------------------------------------------------------------------------------
// ON_BezierCurve

ON_BezierCurve::ON_BezierCurve(int dim, bool is_rat, int order)
{
    Create(dim, is_rat, order);
}

// m_cv can point into the object's own m_local_cv, so a memberwise copy would leave the new curve
// pointing into the source. Assignment gives it storage of its own.
ON_BezierCurve::ON_BezierCurve(const ON_BezierCurve& src)
{
    *this = src;
}

// The copy is packed even if the source has a wider stride, which is why CVs are copied one at a
// time. A source without CVs empties this curve.
ON_BezierCurve& ON_BezierCurve::operator=(const ON_BezierCurve& src)
{
    if (this == &src) return *this;
    if (!src.m_cv || !Create(src.m_dim, src.m_is_rat != 0, src.m_order)) {
        Destroy();
        return *this;
    }
    for (int i = 0; i < m_order; i++) std::memcpy(CV(i), src.CV(i), sizeof(double) * CVSize());
    return *this;
}

ON_BezierCurve::~ON_BezierCurve()
{
    FreeCVs();
}

// Sets the shape and zeroes the CVs, so earlier contents are lost. In a rational curve the weights
// start at zero too and have to be set before evaluating. Bad arguments return false before any
// member changes.
bool ON_BezierCurve::Create(int dim, bool is_rat, int order)
{
    if (dim < 1 || order < 1) return false;
    m_dim = dim;
    m_is_rat = is_rat ? 1 : 0;
    m_order = order;
    m_cv_stride = CVSize();
    const int need = m_cv_stride * order;
    // Storage is replaced only when it is too small, so shrinking and growing again costs no
    // allocation. Small curves live inside the object, and the capacity then records the whole
    // local buffer rather than just the part in use.
    if (need > m_cv_capacity) {
        FreeCVs();
        if (need <= LocalCVs) {
            m_cv = m_local_cv;
            m_cv_capacity = LocalCVs;
        } else {
            m_cv = new double[need];
            m_cv_capacity = need;
        }
    }
    std::fill(m_cv, m_cv + need, 0.0);
    return true;
}

// FreeCVs leaves the pointer and capacity as they were, so both must be reset here. A stale
// capacity would let the next Create skip allocation and write through a null pointer.
void ON_BezierCurve::Destroy()
{
    FreeCVs();
    m_cv = nullptr;
    m_cv_capacity = 0;
    m_dim = m_is_rat = m_order = m_cv_stride = 0;
}

bool ON_BezierCurve::IsValid() const
{
    return m_dim > 0 && m_order >= 1 && m_cv && m_cv_stride >= CVSize();
}

// The pointer is writable even though the method is const, and it goes stale once Create replaces
// the storage or Destroy runs.
double* ON_BezierCurve::CV(int i) const
{
    return (m_cv && i >= 0 && i < m_order) ? m_cv + i * m_cv_stride : nullptr;
}

// A bad index also yields 1.0, so the result cannot be used to detect one.
double ON_BezierCurve::Weight(int i) const
{
    const double* cv = CV(i);
    return (cv && m_is_rat) ? cv[m_dim] : 1.0;
}

// Changes the weight but keeps the Euclidean point, by scaling the homogeneous coordinates with
// it. Raising the weight of (4, 6, w = 2) to 3 scales by 1.5 and gives (6, 9, w = 3), which is
// still the point (2, 3). A non-rational curve becomes rational unless w is 1, which it already
// has implicitly.
bool ON_BezierCurve::SetWeight(int i, double w)
{
    if (!CV(i) || (!m_is_rat && w != 1.0 && !MakeRational())) return false;
    // Fetched again because MakeRational may have moved the storage and has changed the stride.
    double* cv = CV(i);
    if (!m_is_rat) return true;
    // An old weight of zero has no Euclidean point to preserve; the coordinates become zero
    // instead of being divided by zero.
    const double s = cv[m_dim] != 0.0 ? w / cv[m_dim] : 0.0;
    for (int k = 0; k < m_dim; k++) cv[k] *= s;
    cv[m_dim] = w;
    return true;
}

bool ON_BezierCurve::SetCV(int i, const ON_3dPoint& point)
{
    return on_cv::SetCVAt(CV(i), *this, point);
}

bool ON_BezierCurve::SetCV(int i, const ON_4dPoint& point)
{
    return on_cv::SetCVAt(CV(i), *this, point);
}

bool ON_BezierCurve::GetCV(int i, ON_3dPoint& point) const
{
    return on_cv::GetCVAt(CV(i), *this, point);
}

bool ON_BezierCurve::GetCV(int i, ON_4dPoint& point) const
{
    return on_cv::GetCVAt(CV(i), *this, point);
}

// Each CV grows by one double, so the result is built in r and then assigned back. CV pointers
// obtained earlier must not be used afterwards.
bool ON_BezierCurve::MakeRational()
{
    if (m_is_rat) return true;
    if (!IsValid()) return false;
    ON_BezierCurve r(m_dim, true, m_order);
    for (int i = 0; i < m_order; i++) on_cv::ConvertCV(CV(i), m_dim, false, r.CV(i), true);
    *this = r;
    return true;
}

bool ON_BezierCurve::MakeNonRational()
{
    if (!m_is_rat) return true;
    ON_BezierCurve r(m_dim, false, m_order);
    for (int i = 0; i < m_order; i++) on_cv::ConvertCV(CV(i), m_dim, true, r.CV(i), false);
    *this = r;
    return true;
}

// The caller supplies v with room for der_count + 1 rows spaced v_stride apart: the point first,
// then the derivatives in rising order.
bool ON_BezierCurve::Evaluate(double t, int der_count, int v_stride, double* v) const
{
    if (!IsValid()) return false;
    return ON_EvaluateBezier(m_dim, m_is_rat != 0, m_order, m_cv_stride, m_cv, 0.0, 1.0, der_count, t, v_stride, v);
}

// Coordinates the curve lacks come back as 0, and those past the third are dropped. The buffer is
// sized by the real dimension because Evaluate writes all of them.
ON_3dPoint ON_BezierCurve::PointAt(double t) const
{
    double v[3] = {0.0, 0.0, 0.0};
    const int stride = m_dim > 3 ? m_dim : 3;
    on_cv::Scratch<8> buf(stride);
    if (!Evaluate(t, 0, stride, buf.data())) return ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    for (int k = 0; k < 3 && k < m_dim; k++) v[k] = buf[k];
    return ON_3dPoint(v[0], v[1], v[2]);
}

// Row 0 of the buffer holds the point, so the first derivative starts at index stride.
ON_3dVector ON_BezierCurve::DerivativeAt(double t) const
{
    const int stride = m_dim > 3 ? m_dim : 3;
    on_cv::Scratch<16> buf(2 * std::size_t(stride));
    if (!Evaluate(t, 1, stride, buf.data())) return ON_3dVector(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    return ON_3dVector(buf[stride], m_dim > 1 ? buf[stride + 1] : 0.0, m_dim > 2 ? buf[stride + 2] : 0.0);
}

ON_3dVector ON_BezierCurve::TangentAt(double t) const
{
    ON_3dVector d = DerivativeAt(t);
    d.Unitize();
    return d;
}

// Works from the control points rather than the curve itself. With positive weights the curve lies
// in their convex hull, so the box contains it but may be larger than needed.
bool ON_BezierCurve::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    if (!IsValid()) return false;
    for (int i = 0; i < m_order; i++) on_cv::GrowBox(CV(i), m_dim, m_is_rat != 0, boxmin, boxmax, bGrowBox);
    return bGrowBox;
}

ON_BoundingBox ON_BezierCurve::BoundingBox() const
{
    return on_cv::BoxOf(*this);
}

bool ON_BezierCurve::Transform(const ON_Xform& xform)
{
    if (!IsValid()) return false;
    // A projective transform produces weights that vary from CV to CV, and a non-rational curve
    // has nowhere to store them.
    if (!m_is_rat && !on_cv::IsAffine(xform)) MakeRational();
    for (int i = 0; i < m_order; i++) on_cv::Transform(CV(i), m_dim, m_is_rat != 0, xform);
    return true;
}

// Whole CVs are swapped, weight included, so the same points are traced from the other end. With
// an odd order the middle CV stays in place.
bool ON_BezierCurve::Reverse()
{
    if (!IsValid()) return false;
    const int cvs = CVSize();
    for (int i = 0, j = m_order - 1; i < j; i++, j--) std::swap_ranges(CV(i), CV(i) + cvs, CV(j));
    return true;
}

// Either output may be this curve itself, since both halves are complete in L and R before Create
// touches an output. The outputs must be two different objects, and t must lie strictly between 0
// and 1; the negated test also rejects NaN.
bool ON_BezierCurve::Split(double t, ON_BezierCurve& left_side, ON_BezierCurve& right_side) const
{
    if (!IsValid() || !(0.0 < t && t < 1.0) || &left_side == &right_side) return false;
    const int cvs = CVSize();
    on_cv::Scratch<32> L(std::size_t(cvs) * m_order), R(std::size_t(cvs) * m_order);
    ON_SplitBezierCVs(cvs, m_order, m_cv_stride, m_cv, t, L.data(), R.data());
    const int dim = m_dim, order = m_order;
    const bool rat = m_is_rat != 0;
    left_side.Create(dim, rat, order);
    right_side.Create(dim, rat, order);
    for (int i = 0; i < order; i++) {
        std::memcpy(left_side.CV(i), L.data() + i * cvs, sizeof(double) * cvs);
        std::memcpy(right_side.CV(i), R.data() + i * cvs, sizeof(double) * cvs);
    }
    return true;
}

// Keeps the part over domain and stretches it back to 0..1. The start must be 0 or inside the
// range, and the end may be at most 1; Split refuses other values.
bool ON_BezierCurve::Trim(const ON_Interval& domain)
{
    if (!IsValid() || !domain.IsIncreasing()) return false;
    const double a = domain[0], b = domain[1];
    ON_BezierCurve left, right;
    if (a != 0.0) {
        if (!Split(a, left, *this)) return false;
    }
    // The first cut has remapped a..1 to 0..1, so b must be remapped as well. For 0.25 to 0.75 the
    // second cut is at 0.5 / 0.75 = 2/3. When b is 1 this gives 1 and no second cut is needed.
    const double s = (b - a) / (1.0 - a);
    if (s != 1.0 && !Split(s, *this, right)) return false;
    return true;
}

// Raises the degree one step at a time without changing the curve. A target below the current
// degree is refused, and an equal one succeeds with nothing to do.
bool ON_BezierCurve::IncreaseDegree(int desired_degree)
{
    if (!IsValid() || desired_degree < Degree()) return false;
    const int cvs = CVSize();
    while (Degree() < desired_degree) {
        const int n = m_order;  // new degree
        std::vector<double> Q((n + 1) * cvs);
        for (int i = 0; i <= n; i++) {
            // New CV i mixes old CVs i - 1 and i in the ratio i/n to 1 - i/n. Scalar CVs 0 and 6
            // (order 2, so n = 2) become 0, 3, 6. At both ends the missing neighbour has factor 0,
            // so the end points are kept.
            const double a = double(i) / double(n);
            for (int m = 0; m < cvs; m++) {
                const double prev = i > 0 ? CV(i - 1)[m] : 0.0;
                const double cur = i < n ? CV(i)[m] : 0.0;
                Q[i * cvs + m] = a * prev + (1.0 - a) * cur;
            }
        }
        const int dim = m_dim;
        const bool rat = m_is_rat != 0;
        Create(dim, rat, n + 1);
        // A single copy is enough because Create has just made the CVs packed, matching the layout
        // of Q.
        std::memcpy(m_cv, Q.data(), sizeof(double) * Q.size());
    }
    return true;
}

// Releases heap storage but never the local buffer, which is part of the object. m_cv is left
// dangling, so a caller that keeps using the object must set it anew.
void ON_BezierCurve::FreeCVs()
{
    if (m_cv != m_local_cv) delete[] m_cv;
}

void ON_Delete(ON_BezierCurve* bezier)
{
    delete bezier;
}

// ---------------------------------------------------------------------------------------------------------------
// ON_BezierSurface

ON_BezierSurface::ON_BezierSurface(int dim, bool is_rat, int order0, int order1)
{
    Create(dim, is_rat, order0, order1);
}

ON_BezierSurface::ON_BezierSurface(const ON_BezierSurface& src)
{
    *this = src;
}

// Follows the same scheme as the curve: the copy is packed, and a source without CVs empties this
// patch.
ON_BezierSurface& ON_BezierSurface::operator=(const ON_BezierSurface& src)
{
    if (this == &src) return *this;
    if (!src.m_cv || !Create(src.m_dim, src.m_is_rat != 0, src.m_order[0], src.m_order[1])) {
        Destroy();
        return *this;
    }
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) std::memcpy(CV(i, j), src.CV(i, j), sizeof(double) * CVSize());
    return *this;
}

ON_BezierSurface::~ON_BezierSurface()
{
    FreeCVs();
}

// Lays the CVs out with the second index running fastest. For a rational 3D patch of orders 4 by 3
// the strides are 12 and 4, so CV(2, 1) starts at double 28 of 48. Bad arguments leave the patch
// unchanged.
bool ON_BezierSurface::Create(int dim, bool is_rat, int order0, int order1)
{
    if (dim < 1 || order0 < 1 || order1 < 1) return false;
    m_dim = dim;
    m_is_rat = is_rat ? 1 : 0;
    m_order[0] = order0;
    m_order[1] = order1;
    m_cv_stride[1] = CVSize();
    m_cv_stride[0] = CVSize() * order1;
    const int need = CVSize() * order0 * order1;
    if (need > m_cv_capacity) {
        FreeCVs();
        if (need <= LocalCVs) {
            m_cv = m_local_cv;
            m_cv_capacity = LocalCVs;
        } else {
            m_cv = new double[need];
            m_cv_capacity = need;
        }
    }
    std::fill(m_cv, m_cv + need, 0.0);
    return true;
}

void ON_BezierSurface::Destroy()
{
    FreeCVs();
    m_cv = nullptr;
    m_cv_capacity = 0;
    m_dim = m_is_rat = 0;
    m_order[0] = m_order[1] = m_cv_stride[0] = m_cv_stride[1] = 0;
}

bool ON_BezierSurface::IsValid() const
{
    return m_dim > 0 && m_order[0] >= 1 && m_order[1] >= 1 && m_cv;
}

double* ON_BezierSurface::CV(int i, int j) const
{
    if (!m_cv || i < 0 || j < 0 || i >= m_order[0] || j >= m_order[1]) return nullptr;
    return m_cv + i * m_cv_stride[0] + j * m_cv_stride[1];
}

double ON_BezierSurface::Weight(int i, int j) const
{
    const double* cv = CV(i, j);
    return (cv && m_is_rat) ? cv[m_dim] : 1.0;
}

bool ON_BezierSurface::SetCV(int i, int j, const ON_3dPoint& point)
{
    return on_cv::SetCVAt(CV(i, j), *this, point);
}

bool ON_BezierSurface::SetCV(int i, int j, const ON_4dPoint& point)
{
    return on_cv::SetCVAt(CV(i, j), *this, point);
}

bool ON_BezierSurface::GetCV(int i, int j, ON_3dPoint& point) const
{
    return on_cv::GetCVAt(CV(i, j), *this, point);
}

bool ON_BezierSurface::GetCV(int i, int j, ON_4dPoint& point) const
{
    return on_cv::GetCVAt(CV(i, j), *this, point);
}

bool ON_BezierSurface::MakeRational()
{
    return m_is_rat || SetRational(true);
}

// Does the work for both conversions. The CV size changes, so the patch is rebuilt in r, and old
// CV pointers become invalid.
bool ON_BezierSurface::SetRational(bool rational)
{
    if (!IsValid()) return false;
    ON_BezierSurface r(m_dim, rational, m_order[0], m_order[1]);
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) on_cv::ConvertCV(CV(i, j), m_dim, m_is_rat != 0, r.CV(i, j), rational);
    *this = r;
    return true;
}

bool ON_BezierSurface::MakeNonRational()
{
    return !m_is_rat || SetRational(false);
}

// The rows of v depend on der_count: for 1 they are the point, the s derivative and the t
// derivative, v_stride apart.
bool ON_BezierSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v) const
{
    if (!IsValid()) return false;
    // Clamped knots {0..0,1..1} make the patch one NURBS bispan.
    std::vector<double> k0(2 * (m_order[0] - 1)), k1(2 * (m_order[1] - 1));
    // Each direction needs 2 * (order - 1) knots, half zeros and half ones; order 4 gives 0 0 0 1
    // 1 1.
    for (int i = 0; i < m_order[0] - 1; i++) {
        k0[i] = 0.0;
        k0[m_order[0] - 1 + i] = 1.0;
    }
    for (int i = 0; i < m_order[1] - 1; i++) {
        k1[i] = 0.0;
        k1[m_order[1] - 1 + i] = 1.0;
    }
    const double* knot[2] = {k0.data(), k1.data()};
    return ON_EvaluateNurbsSurfaceSpan(m_dim, m_is_rat != 0, m_order, knot, m_cv_stride, m_cv, der_count, s, t,
                                       v_stride, v);
}

ON_3dPoint ON_BezierSurface::PointAt(double s, double t) const
{
    const int stride = m_dim > 3 ? m_dim : 3;
    on_cv::Scratch<8> buf(stride);
    if (!Evaluate(s, t, 0, stride, buf.data())) return ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    return ON_3dPoint(buf[0], buf[1], buf[2]);
}

// The normal points along Ds x Dt, so Transpose, or Reverse in one direction, flips it. A failed
// evaluation returns the zero vector, unlike PointAt, which returns an unset point.
ON_3dVector ON_BezierSurface::NormalAt(double s, double t) const
{
    const int stride = m_dim > 3 ? m_dim : 3;
    on_cv::Scratch<24> buf(3 * std::size_t(stride));
    if (!Evaluate(s, t, 1, stride, buf.data())) return ON_3dVector(0.0, 0.0, 0.0);
    const ON_3dVector Ds(buf[stride], buf[stride + 1], buf[stride + 2]);
    const ON_3dVector Dt(buf[2 * stride], buf[2 * stride + 1], buf[2 * stride + 2]);
    ON_3dVector N = ON_CrossProduct(Ds, Dt);
    N.Unitize();
    return N;
}

bool ON_BezierSurface::GetBBox(double* boxmin, double* boxmax, bool bGrowBox) const
{
    if (!IsValid()) return false;
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) on_cv::GrowBox(CV(i, j), m_dim, m_is_rat != 0, boxmin, boxmax, bGrowBox);
    return bGrowBox;
}

ON_BoundingBox ON_BezierSurface::BoundingBox() const
{
    return on_cv::BoxOf(*this);
}

bool ON_BezierSurface::Transform(const ON_Xform& xform)
{
    if (!IsValid()) return false;
    if (!m_is_rat && !on_cv::IsAffine(xform)) MakeRational();
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) on_cv::Transform(CV(i, j), m_dim, m_is_rat != 0, xform);
    return true;
}

bool ON_BezierSurface::Reverse(int dir)
{
    if (!IsValid()) return false;
    // Any nonzero dir means the second direction, and this also keeps it a valid index into
    // m_order.
    dir = dir ? 1 : 0;
    on_cv::ReverseGrid(*this, dir, m_order[dir], m_order[1 - dir]);
    return true;
}

// Exchanges the two parameters, so the point at (s, t) moves to (t, s). The orders may differ,
// hence the separate patch with swapped orders.
bool ON_BezierSurface::Transpose()
{
    if (!IsValid()) return false;
    ON_BezierSurface t(m_dim, m_is_rat != 0, m_order[1], m_order[0]);
    for (int i = 0; i < m_order[0]; i++)
        for (int j = 0; j < m_order[1]; j++) std::memcpy(t.CV(j, i), CV(i, j), sizeof(double) * CVSize());
    *this = t;
    return true;
}

// Cuts across direction dir at t and leaves the other direction's order alone. As with curves, an
// output may be this patch, but the two outputs must be distinct.
bool ON_BezierSurface::Split(int dir, double t, ON_BezierSurface& left_side, ON_BezierSurface& right_side) const
{
    if (!IsValid() || !(0.0 < t && t < 1.0) || &left_side == &right_side) return false;
    dir = dir ? 1 : 0;
    const int cvs = CVSize(), n = m_order[dir], other = m_order[1 - dir];
    on_cv::Scratch<128> L(std::size_t(cvs) * n * other), R(std::size_t(cvs) * n * other);
    // Each row across dir is one Bezier curve.
    for (int k = 0; k < other; k++) {
        // Stepping by m_cv_stride[dir] from here walks one row along dir. Its halves land in L and
        // R as n packed CVs starting at row k, in the same layout for both directions.
        const double* first = dir ? CV(k, 0) : CV(0, k);
        ON_SplitBezierCVs(cvs, n, m_cv_stride[dir], first, t, L.data() + k * n * cvs, R.data() + k * n * cvs);
    }
    const int dim = m_dim, o0 = m_order[0], o1 = m_order[1];
    const bool rat = m_is_rat != 0;
    left_side.Create(dim, rat, o0, o1);
    right_side.Create(dim, rat, o0, o1);
    for (int k = 0; k < other; k++)
        for (int a = 0; a < n; a++) {
            // Turns row k and position a back into patch indices, undoing the choice made when the
            // row was read.
            const int i = dir ? k : a, j = dir ? a : k;
            std::memcpy(left_side.CV(i, j), L.data() + (k * n + a) * cvs, sizeof(double) * cvs);
            std::memcpy(right_side.CV(i, j), R.data() + (k * n + a) * cvs, sizeof(double) * cvs);
        }
    return true;
}

bool ON_BezierSurface::Trim(int dir, const ON_Interval& domain)
{
    if (!IsValid() || !domain.IsIncreasing()) return false;
    const double a = domain[0], b = domain[1];
    ON_BezierSurface scrap;
    if (a != 0.0 && !Split(dir, a, scrap, *this)) return false;
    // As in the curve's Trim, b is rescaled to the part left by the first cut.
    const double s = (b - a) / (1.0 - a);
    if (s != 1.0 && !Split(dir, s, *this, scrap)) return false;
    return true;
}

// Fixes the parameter of the other direction at c and collapses each row of CVs there into one CV
// of iso. The sums run over homogeneous values, so a rational patch gives the exact rational curve
// with no division.
bool ON_BezierSurface::IsoCurve(int dir, double c, ON_BezierCurve& iso) const
{
    if (!IsValid()) return false;
    dir = dir ? 1 : 0;
    // The curve varies along dir; its CVs are the other direction's rows evaluated at c.
    const int n = m_order[dir], m = m_order[1 - dir], cvs = CVSize();
    if (!iso.Create(m_dim, m_is_rat != 0, n)) return false;
    std::vector<double> knot(2 * (m - 1));
    for (int i = 0; i < m - 1; i++) {
        knot[i] = 0.0;
        knot[m - 1 + i] = 1.0;
    }
    std::vector<double> basis(m);
    // With order 1 the knot vector is empty and the single basis function is the constant 1, so
    // the evaluator is not called.
    if (m > 1) {
        std::vector<double> N(m * m);
        ON_EvaluateNurbsBasis(m, knot.data(), c, N.data());
        // The first m entries of the m by m table are the basis functions of full degree; the rest
        // belong to lower degrees.
        for (int i = 0; i < m; i++) basis[i] = N[i];
    } else
        basis[0] = 1.0;
    for (int a = 0; a < n; a++) {
        double* Q = iso.CV(a);
        for (int k = 0; k < cvs; k++) Q[k] = 0.0;
        for (int b = 0; b < m; b++) {
            const double* P = dir ? CV(b, a) : CV(a, b);
            for (int k = 0; k < cvs; k++) Q[k] += basis[b] * P[k];
        }
    }
    return true;
}

void ON_BezierSurface::FreeCVs()
{
    if (m_cv != m_local_cv) delete[] m_cv;
}

void ON_Delete(ON_BezierSurface* bezier)
{
    delete bezier;
}
