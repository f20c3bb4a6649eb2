/*
 * Builds, combines, inverts and tests 4x4 transformations stored row by row and applied to column
 * vectors, so translation sits in the last column and the rightmost factor of a product acts
 * first. The in-place builders overwrite the whole matrix, while the static functions return a
 * fresh one, often as a product of simpler pieces. Inverse, rank, determinant and normal
 * transformation share one elimination routine, which works on a copy and reports its results
 * together.
 */
#include "opennurbs_xform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "opennurbs_bounding_box.h"
#include "opennurbs_interval.h"
#include "opennurbs_matrix.h"
#include "opennurbs_plane.h"

namespace {
// The parameter m is really a pointer to rows, so the size is spelled out as 16 doubles; sizeof(m)
// would give the size of a pointer.
void SetDiagonal(double m[4][4], double d0, double d1, double d2, double d3)
{
    std::memset(m, 0, 16 * sizeof(double));
    m[0][0] = d0;
    m[1][1] = d1;
    m[2][2] = d2;
    m[3][3] = d3;
}

ON_Xform Filled(double v)
{
    ON_Xform x;
    for (auto& row : x.m_xform)
        for (double& e : row) e = v;
    return x;
}

bool HasNan(const ON_Xform& x)
{
    for (const auto& row : x.m_xform)
        for (double e : row)
            if (std::isnan(e)) return true;
    return false;
}

// Outcome of one elimination. At rank 4 inverse holds the true inverse; below that it holds only
// half-finished row operations. det_reciprocal is 1/determinant, or 0 below rank 4, and min_pivot
// is the smallest absolute pivot met, 0 for a singular matrix.
struct Elimination {
    ON_Xform inverse;
    int rank = 0;
    double det_reciprocal = 0.0;
    double min_pivot = 0.0;
};

// Gauss-Jordan with full pivoting, the identity carried along; rows whose entry is within
// |pivot|*EPS of zero are left alone.
Elimination Eliminate(const ON_Xform& src)
{
    double M[4][4];
    std::memcpy(M, src.m_xform, sizeof(M));
    Elimination e;
    double(&I)[4][4] = e.inverse.m_xform;
    SetDiagonal(I, 1.0, 1.0, 1.0, 1.0);
    int col_swap[4] = {0, 1, 2, 3};
    int swap_count = 0;
    double d = 1.0;
    for (int k = 0; k < 4; ++k) {
        int ix = k, jx = k;
        double x = std::fabs(M[k][k]);
        for (int i = k; i < 4; ++i)
            for (int j = k; j < 4; ++j)
                if (std::fabs(M[i][j]) > x) {
                    ix = i;
                    jx = j;
                    x = std::fabs(M[i][j]);
                }
        if (k == 0 || x < e.min_pivot) e.min_pivot = x;
        if (ix != k) {
            std::swap(M[ix], M[k]);
            std::swap(I[ix], I[k]);
            ++swap_count;
        }
        // A column swap is applied to M alone and noted in col_swap. It renumbers the unknowns, so
        // the matching rows of the inverse are exchanged after the loop.
        if (jx != k) {
            for (auto& row : M) std::swap(row[jx], row[k]);
            col_swap[k] = jx;
            ++swap_count;
        }
        // x is the largest value left, so 0 means the whole remaining block is zero and the rank
        // is the number of pivots used so far.
        if (x == 0.0) break;
        ++e.rank;
        const double pivot = M[k][k];
        for (int j = k; j < 4; ++j) M[k][j] /= pivot;
        for (double& v : I[k]) v /= pivot;
        // Dividing by each pivot yields the reciprocal determinant: pivots 5, 4, 2 and 1 leave d =
        // 1/40, which Determinant turns back into 40.
        d /= pivot;
        const double tiny = std::fabs(pivot) * ON_EPSILON;
        for (int r = 0; r < 4; ++r) {
            if (r == k || !(std::fabs(M[r][k]) > tiny)) continue;
            const double c = M[r][k];
            for (int j = k; j < 4; ++j) M[r][j] -= c * M[k][j];
            for (int j = 0; j < 4; ++j) I[r][j] -= c * I[k][j];
        }
    }
    // Undo the column swaps last to first; with overlapping swaps another order would put rows in
    // the wrong place.
    for (int k = 3; k >= 0; --k)
        if (col_swap[k] != k) std::swap(I[k], I[col_swap[k]]);
    e.det_reciprocal = e.rank == 4 ? ((swap_count % 2) ? -d : d) : 0.0;
    return e;
}

// Row-major product a*b.
ON_Xform Product(const ON_Xform& a, const ON_Xform& b)
{
    ON_Xform c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.m_xform[i][j] = a.m_xform[i][0] * b.m_xform[0][j] + a.m_xform[i][1] * b.m_xform[1][j] +
                              a.m_xform[i][2] * b.m_xform[2][j] + a.m_xform[i][3] * b.m_xform[3][j];
    return c;
}

template <class F>
ON_Xform EntryWise(const ON_Xform& a, const ON_Xform& b, F f)
{
    ON_Xform c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c.m_xform[i][j] = f(a.m_xform[i][j], b.m_xform[i][j]);
    return c;
}
}  // namespace

const ON_Xform ON_Xform::IdentityTransformation(1.0);
const ON_Xform ON_Xform::ZeroTransformation(0.0);
const ON_Xform ON_Xform::Zero4x4 = Filled(0.0);
const ON_Xform ON_Xform::Unset = Filled(ON_UNSET_VALUE);
const ON_Xform ON_Xform::Nan = Filled(std::numeric_limits<double>::quiet_NaN());

ON_Xform::ON_Xform(const double m[4][4])
{
    std::memcpy(m_xform, m, sizeof(m_xform));
}
ON_Xform::ON_Xform(const float m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m_xform[i][j] = m[i][j];
}
ON_Xform::ON_Xform(const double* m)
{
    std::memcpy(m_xform, m, sizeof(m_xform));
}
ON_Xform::ON_Xform(const float* m)
{
    for (int i = 0; i < 16; ++i) m_xform[i / 4][i % 4] = m[i];
}
// Frame matrix: X, Y, Z and P become the columns, so the point (a,b,c) maps to P + aX + bY + cZ.
// Reading cols[j][i] relies on x, y and z lying next to each other in memory.
ON_Xform::ON_Xform(const ON_3dPoint& P, const ON_3dVector& X, const ON_3dVector& Y, const ON_3dVector& Z)
{
    const double* cols[4] = {&X.x, &Y.x, &Z.x, &P.x};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) m_xform[i][j] = cols[j][i];
    m_xform[3][0] = m_xform[3][1] = m_xform[3][2] = 0.0;
    m_xform[3][3] = 1.0;
}
ON_Xform::ON_Xform(const ON_Matrix& m)
{
    *this = m;
}
ON_Xform& ON_Xform::operator=(const ON_Matrix& m)
{
    // Start from the identity so that a matrix smaller than 4x4 leaves the remaining entries
    // neutral: a 3x3 input gives a linear map with no translation. Rows and columns past the
    // fourth are ignored.
    Identity();
    const int rows = std::min(4, m.RowCount()), cols = std::min(4, m.ColCount());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m_xform[i][j] = m[i][j];
    return *this;
}

ON_Xform ON_Xform::operator*(const ON_Xform& rhs) const
{
    return Product(*this, rhs);
}
ON_Xform ON_Xform::operator+(const ON_Xform& rhs) const
{
    return EntryWise(*this, rhs, [](double a, double b) { return a + b; });
}
ON_Xform ON_Xform::operator-(const ON_Xform& rhs) const
{
    return EntryWise(*this, rhs, [](double a, double b) { return a - b; });
}
ON_Xform& ON_Xform::operator*=(double c)
{
    for (auto& row : m_xform)
        for (double& e : row) e *= c;
    return *this;
}
ON_Xform ON_Xform::operator*(double c) const
{
    return ON_Xform(*this) *= c;
}
ON_Xform operator*(double c, const ON_Xform& xform)
{
    return xform * c;
}

ON_2dPoint ON_Xform::operator*(const ON_2dPoint& p) const
{
    const double x = m_xform[0][0] * p.x + m_xform[0][1] * p.y + m_xform[0][3];
    const double y = m_xform[1][0] * p.x + m_xform[1][1] * p.y + m_xform[1][3];
    double w = m_xform[3][0] * p.x + m_xform[3][1] * p.y + m_xform[3][3];
    // When w is 0 the point has no finite image; a factor of 1 returns x and y undivided instead
    // of infinities.
    w = (w != 0.0) ? 1.0 / w : 1.0;
    return ON_2dPoint(w * x, w * y);
}
ON_3dPoint ON_Xform::operator*(const ON_3dPoint& p) const
{
    double v[4];
    ActOnLeft(p.x, p.y, p.z, 1.0, v);
    const double w = (v[3] != 0.0) ? 1.0 / v[3] : 1.0;
    return ON_3dPoint(w * v[0], w * v[1], w * v[2]);
}
ON_4dPoint ON_Xform::operator*(const ON_4dPoint& p) const
{
    double v[4];
    ActOnLeft(p.x, p.y, p.z, p.w, v);
    return ON_4dPoint(v[0], v[1], v[2], v[3]);
}
ON_2dVector ON_Xform::operator*(const ON_2dVector& v) const
{
    return ON_2dVector(m_xform[0][0] * v.x + m_xform[0][1] * v.y, m_xform[1][0] * v.x + m_xform[1][1] * v.y);
}
// The 0 in fourth place drops the translation, so a direction is affected by the linear part only.
// No division by w takes place.
ON_3dVector ON_Xform::operator*(const ON_3dVector& v) const
{
    double r[4];
    ActOnLeft(v.x, v.y, v.z, 0.0, r);
    return ON_3dVector(r[0], r[1], r[2]);
}

void ON_Xform::ActOnLeft(double x, double y, double z, double w, double v[4]) const
{
    for (int i = 0; i < 4; ++i) v[i] = m_xform[i][0] * x + m_xform[i][1] * y + m_xform[i][2] * z + m_xform[i][3] * w;
}
void ON_Xform::ActOnRight(double x, double y, double z, double w, double v[4]) const
{
    for (int j = 0; j < 4; ++j) v[j] = x * m_xform[0][j] + y * m_xform[1][j] + z * m_xform[2][j] + w * m_xform[3][j];
}

bool ON_Xform::operator==(const ON_Xform& rhs) const
{
    if (HasNan(*this) || HasNan(rhs)) return false;
    return Compare(rhs) == 0;
}
// A NaN in either matrix makes both == and != answer false, so !(a == b) cannot stand in for a !=
// b.
bool ON_Xform::operator!=(const ON_Xform& rhs) const
{
    if (HasNan(*this) || HasNan(rhs)) return false;
    return Compare(rhs) != 0;
}
int ON_Xform::Compare(const ON_Xform& other) const
{
    return ON_CompareDoubleArray(16, &m_xform[0][0], &other.m_xform[0][0]);
}

bool ON_Xform::IsValid() const
{
    for (const auto& row : m_xform)
        for (double e : row)
            if (!ON_IS_VALID(e)) return false;
    return true;
}
bool ON_Xform::IsIdentity(double tol) const
{
    if (!(tol >= 0.0 && tol < ON_UNSET_POSITIVE_VALUE)) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double e = m_xform[i][j];
            if (!(std::fabs(i == j ? e - 1.0 : e) <= tol)) return false;
        }
    return true;
}
// Not simply the opposite of IsIdentity: an invalid matrix or an unusable tolerance makes both
// return false.
bool ON_Xform::IsNotIdentity(double tol) const
{
    return tol >= 0.0 && tol < ON_UNSET_POSITIVE_VALUE && !IsIdentity(tol) && IsValid();
}
bool ON_Xform::IsTranslation(double tol) const
{
    if (!IsValid()) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m_xform[i][j] - (i == j ? 1.0 : 0.0)) <= tol)) return false;
    return std::fabs(m_xform[3][3] - 1.0) <= tol;
}
// Skips entry 15, the bottom-right one, which may hold anything; IsZero4x4 tests it as well.
bool ON_Xform::IsZero() const
{
    for (int i = 0; i < 16; ++i)
        if (i != 15 && m_xform[i / 4][i % 4] != 0.0) return false;
    return true;
}
bool ON_Xform::IsZero4x4() const
{
    return IsZero() && m_xform[3][3] == 0.0;
}
bool ON_Xform::IsAffine() const
{
    return m_xform[3][0] == 0.0 && m_xform[3][1] == 0.0 && m_xform[3][2] == 0.0 && m_xform[3][3] == 1.0;
}

// Overwrites the matrix even when it returns false, and then the content is leftover work, not an
// inverse. The result must be tested before use.
bool ON_Xform::Invert(double* pivot)
{
    const Elimination e = Eliminate(*this);
    *this = e.inverse;
    if (pivot) *pivot = e.min_pivot;
    return e.rank == 4;
}
ON_Xform ON_Xform::Inverse(double* pivot) const
{
    ON_Xform inv = *this;
    inv.Invert(pivot);
    return inv;
}
int ON_Xform::Rank(double* pivot) const
{
    const Elimination e = Eliminate(*this);
    if (pivot) *pivot = e.min_pivot;
    return e.rank;
}
double ON_Xform::Determinant(double* pivot) const
{
    const Elimination e = Eliminate(*this);
    if (pivot) *pivot = e.min_pivot;
    return e.rank == 4 ? 1.0 / e.det_reciprocal : 0.0;
}
// Returns 1, -1 or 0, where 0 also covers determinants too close to zero to decide. The short
// route needs a bottom row starting with three zeros, as the determinant is then the upper 3x3 one
// times m[3][3].
int ON_Xform::SignOfDeterminant(bool bFastTest) const
{
    if (bFastTest && m_xform[3][0] == 0.0 && m_xform[3][1] == 0.0 && m_xform[3][2] == 0.0) {
        const double(&m)[4][4] = m_xform;
        const double x = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        const double det = x * m[3][3];
        // Values between exact zero and 1e-8 are left to the elimination. A uniform scale by 0.001
        // has determinant 1e-9: too small here, but above ON_ZERO_TOLERANCE, so the slower route
        // still answers 1.
        if (std::fabs(det) > 1.0e-8 || det == 0.0) return det > 0.0 ? 1 : (det < 0.0 ? -1 : 0);
    }
    double pivot = 0.0;
    const double det = Determinant(&pivot);
    if (pivot > 0.0 && std::fabs(det) > ON_ZERO_TOLERANCE) return det > 0.0 ? 1 : -1;
    return 0;
}
void ON_Xform::Transpose()
{
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) std::swap(m_xform[i][j], m_xform[j][i]);
}

// Normals need the inverse transpose of the upper 3x3 part to stay perpendicular to a transformed
// surface. Scale(2, 1, 1) gives N = diag(0.5, 1, 1) and returns 0.5, the reciprocal determinant. A
// return of 0 means failure, with N left as the plain 3x3 part.
double ON_Xform::GetSurfaceNormalXform(ON_Xform& N) const
{
    N = *this;
    for (int i = 0; i < 3; ++i) N.m_xform[i][3] = N.m_xform[3][i] = 0.0;
    N.m_xform[3][3] = 1.0;
    const Elimination e = Eliminate(N);
    const double r = e.det_reciprocal;
    const double tol3 = ON_SQRT_EPSILON * ON_SQRT_EPSILON * ON_SQRT_EPSILON;
    if (e.rank == 4 && std::fabs(r) > tol3 && std::fabs(r) * tol3 < 1.0 &&
        std::fabs(e.min_pivot) > ON_EPSILON * std::fabs(r)) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) N.m_xform[i][j] = e.inverse.m_xform[j][i];
        return r;
    }
    return 0.0;
}

void ON_Xform::Identity()
{
    SetDiagonal(m_xform, 1.0, 1.0, 1.0, 1.0);
}
void ON_Xform::Diagonal(double d)
{
    SetDiagonal(m_xform, d, d, d, 1.0);
}
void ON_Xform::Zero()
{
    SetDiagonal(m_xform, 0.0, 0.0, 0.0, 0.0);
}
void ON_Xform::Scale(double x, double y, double z)
{
    SetDiagonal(m_xform, x, y, z, 1.0);
}
void ON_Xform::Scale(const ON_3dVector& v)
{
    Scale(v.x, v.y, v.z);
}
void ON_Xform::Scale(const ON_3dPoint& fixed_point, double s)
{
    *this = ScaleTransformation(fixed_point, s);
}
void ON_Xform::Translation(double x, double y, double z)
{
    Identity();
    m_xform[0][3] = x;
    m_xform[1][3] = y;
    m_xform[2][3] = z;
}
void ON_Xform::Translation(const ON_3dVector& d)
{
    Translation(d.x, d.y, d.z);
}

// Reflects across the plane through P: the linear part is I - 2NN^T and the translation 2(N*P)N.
// With P = (0,0,5) and a z normal, z = 1 goes to 10 - 1 = 9.
void ON_Xform::Mirror(const ON_3dPoint& P, const ON_3dVector& normal)
{
    ON_3dVector N = normal;
    N.Unitize();
    const ON_3dVector V = (2.0 * (N * ON_3dVector(P))) * N;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m_xform[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * N[i] * N[j];
        m_xform[i][3] = V[i];
        m_xform[3][i] = 0.0;
    }
    m_xform[3][3] = 1.0;
}

// Linear map of one coordinate that carries the ends of old_interval to those of new_interval.
// From [0,10] to [5,25] the scale is 20/10 = 2 and the offset (5*10 - 25*0)/10 = 5. Whenever it
// returns false the matrix is the identity.
bool ON_Xform::IntervalChange(int dir, ON_Interval old_interval, ON_Interval new_interval)
{
    Identity();
    if (dir < 0 || dir > 3 || !old_interval.IsValid() || !new_interval.IsValid()) return false;
    const double L0 = old_interval.Length();
    if (L0 == 0.0) return false;
    if (old_interval == new_interval) return true;
    m_xform[dir][dir] = new_interval.Length() / L0;
    m_xform[dir][3] = (new_interval[0] * old_interval[1] - new_interval[1] * old_interval[0]) / L0;
    return true;
}

// Rotation about an axis through center, counterclockwise as seen with the axis pointing at the
// viewer. s and c need not be a unit pair, since they are normalized first: 3 and 4 become 0.6 and
// 0.8.
void ON_Xform::Rotation(double s, double c, ON_3dVector axis, ON_3dPoint center)
{
    Identity();
    // Snap near-exact sines and cosines so that quarter turns stay exact.
    bool snapped = false;
    if (std::fabs(s) >= 1.0 - ON_SQRT_EPSILON && std::fabs(c) <= ON_SQRT_EPSILON) {
        c = 0.0;
        s = s < 0.0 ? -1.0 : 1.0;
        snapped = true;
    } else if (std::fabs(c) >= 1.0 - ON_SQRT_EPSILON && std::fabs(s) <= ON_SQRT_EPSILON) {
        c = c < 0.0 ? -1.0 : 1.0;
        s = 0.0;
        snapped = true;
    } else if (std::fabs(c * c + s * s - 1.0) > ON_SQRT_EPSILON) {
        ON_2dVector cs(c, s);
        if (cs.Unitize()) {
            c = cs.x;
            s = cs.y;
        } else {
            c = 1.0;
            s = 0.0;
            snapped = true;
        }
    }
    // Normalizing can bring a pair onto a quarter turn that the first test missed: s = 1e-20, c =
    // 0.5 becomes c = 1 with a negligible s. This pass uses the much tighter ON_EPSILON.
    if (!snapped) {
        if (std::fabs(c) > 1.0 - ON_EPSILON || std::fabs(s) < ON_EPSILON) {
            c = c < 0.0 ? -1.0 : 1.0;
            s = 0.0;
        } else if (std::fabs(s) > 1.0 - ON_EPSILON || std::fabs(c) < ON_EPSILON) {
            c = 0.0;
            s = s < 0.0 ? -1.0 : 1.0;
        }
    }
    if (s == 0.0 && c == 1.0) return;
    if (std::fabs(axis * axis - 1.0) > ON_EPSILON) axis.Unitize();
    const double C = 1.0 - c;
    const double ax = axis.x, ay = axis.y, az = axis.z;
    double(&m)[4][4] = m_xform;
    m[0][0] = ax * ax * C + c;
    m[0][1] = ax * ay * C - az * s;
    m[0][2] = ax * az * C + ay * s;
    m[1][0] = ay * ax * C + az * s;
    m[1][1] = ay * ay * C + c;
    m[1][2] = ay * az * C - ax * s;
    m[2][0] = az * ax * C - ay * s;
    m[2][1] = az * ay * C + ax * s;
    m[2][2] = az * az * C + c;
    // The translation is center minus the rotated center, which keeps center fixed. A quarter turn
    // about z through (1,0,0) takes that point to (0,1,0), so the offset is (1,-1,0).
    if (center.x != 0.0 || center.y != 0.0 || center.z != 0.0) {
        for (int i = 0; i < 3; ++i)
            m[i][3] =
                -((m[i][0] - (i == 0)) * center.x + (m[i][1] - (i == 1)) * center.y + (m[i][2] - (i == 2)) * center.z);
    }
}

void ON_Xform::Rotation(double angle, ON_3dVector axis, ON_3dPoint center)
{
    Rotation(std::sin(angle), std::cos(angle), axis, center);
}

// Turns start_dir onto end_dir by the shortest way: the dot product is the cosine, the length of
// the cross product the sine, and its direction the axis.
bool ON_Xform::Rotation(ON_3dVector start_dir, ON_3dVector end_dir, ON_3dPoint center)
{
    if (std::fabs(start_dir.Length() - 1.0) > ON_SQRT_EPSILON) start_dir.Unitize();
    if (std::fabs(end_dir.Length() - 1.0) > ON_SQRT_EPSILON) end_dir.Unitize();
    double c = start_dir * end_dir;
    ON_3dVector axis = ON_CrossProduct(start_dir, end_dir);
    double s = axis.Length();
    // Parallel or opposite directions give no usable cross product. A perpendicular of start_dir
    // becomes the axis, and c is set to exactly 1 for no turn or -1 for a half turn.
    if (s == 0.0 || !axis.Unitize()) {
        axis.PerpendicularTo(start_dir);
        axis.Unitize();
        s = 0.0;
        c = c < 0.0 ? -1.0 : 1.0;
    }
    Rotation(s, c, axis, center);
    return true;
}

// The transpose stands in for the inverse of the first frame, which holds only for perpendicular
// unit vectors. F0 then reads a vector's components along X0, Y0, Z0, and F1 rebuilds it from X1,
// Y1, Z1.
void ON_Xform::Rotation(const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0, const ON_3dVector& X1,
                        const ON_3dVector& Y1, const ON_3dVector& Z1)
{
    ON_Xform F0(ON_3dPoint::Origin, X0, Y0, Z0);
    F0.Transpose();  // rows X0, Y0, Z0
    const ON_Xform F1(ON_3dPoint::Origin, X1, Y1, Z1);
    *this = F1 * F0;
}

void ON_Xform::Rotation(const ON_3dPoint& P0, const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0,
                        const ON_3dPoint& P1, const ON_3dVector& X1, const ON_3dVector& Y1, const ON_3dVector& Z1)
{
    ON_Xform R;
    R.Rotation(X0, Y0, Z0, X1, Y1, Z1);
    *this = TranslationTransformation(ON_3dVector(P1)) * R * TranslationTransformation(-ON_3dVector(P0));
}

// Finds the coordinates of X0, Y0, Z0 in the basis X1, Y1, Z1, which need not be unit or
// perpendicular. Each row of R holds the dot products of one new basis vector with the new basis,
// then with the old; reducing the left half to the identity leaves the answer on the right. For X1
// = (2,0,0), perpendicular to Y1 and Z1, and X0 = (1,0,0), the row has 4 on the left and 2 on the
// right and gives 0.5.
bool ON_Xform::ChangeBasis(const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0, const ON_3dVector& X1,
                           const ON_3dVector& Y1, const ON_3dVector& Z1)
{
    *this = ZeroTransformation;
    const ON_3dVector* V[3] = {&X1, &Y1, &Z1};
    const ON_3dVector* W[3] = {&X0, &Y0, &Z0};
    double R[3][6];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = *V[i] * *V[j];
            R[i][3 + j] = *V[i] * *W[j];
        }
    int i0 = (R[0][0] >= R[1][1]) ? 0 : 1;
    if (R[2][2] > R[i0][i0]) i0 = 2;
    int i1 = (i0 + 1) % 3, i2 = (i1 + 1) % 3;
    // Scales row p to a pivot of 1 and clears column p in rows a and b. A zero pivot means X1, Y1,
    // Z1 are linearly dependent, and the method then returns false with the zero transformation in
    // place.
    auto reduce = [&R](int p, int a, int b) {
        if (R[p][p] == 0.0) return false;
        const double d = 1.0 / R[p][p];
        for (double& e : R[p]) e *= d;
        R[p][p] = 1.0;
        for (int r : {a, b}) {
            if (R[r][p] == 0.0) continue;
            const double f = -R[r][p];
            for (int j = 0; j < 6; ++j) R[r][j] += f * R[p][j];
            R[r][p] = 0.0;
        }
        return true;
    };
    if (!reduce(i0, i1, i2)) return false;
    if (std::fabs(R[i1][i1]) < std::fabs(R[i2][i2])) std::swap(i1, i2);
    if (!reduce(i1, i0, i2)) return false;
    if (!reduce(i2, i0, i1)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m_xform[i][j] = R[i][3 + j];
    return true;
}

// Right to left: coordinates in frame 0 become a world point, P1 is subtracted, and CB turns the
// offset into coordinates in frame 1. On false the matrix is still overwritten and is not usable.
bool ON_Xform::ChangeBasis(const ON_3dPoint& P0, const ON_3dVector& X0, const ON_3dVector& Y0, const ON_3dVector& Z0,
                           const ON_3dPoint& P1, const ON_3dVector& X1, const ON_3dVector& Y1, const ON_3dVector& Z1)
{
    ON_Xform CB;
    const bool rc = CB.ChangeBasis(ON_3dVector::XAxis, ON_3dVector::YAxis, ON_3dVector::ZAxis, X1, Y1, Z1);
    *this = CB * TranslationTransformation(-ON_3dVector(P1)) * ON_Xform(P0, X0, Y0, Z0);
    return rc;
}

ON_Xform ON_Xform::DiagonalTransformation(double d)
{
    return ON_Xform(d);
}
ON_Xform ON_Xform::DiagonalTransformation(double d0, double d1, double d2)
{
    ON_Xform x;
    x.Scale(d0, d1, d2);
    return x;
}
ON_Xform ON_Xform::TranslationTransformation(double dx, double dy, double dz)
{
    ON_Xform x;
    x.Translation(dx, dy, dz);
    return x;
}
ON_Xform ON_Xform::TranslationTransformation(const ON_3dVector& d)
{
    return TranslationTransformation(d.x, d.y, d.z);
}
ON_Xform ON_Xform::ScaleTransformation(const ON_3dPoint& P, double s)
{
    return ScaleTransformation(P, s, s, s);
}
// Moves P to the origin, scales and moves back, so P stays fixed: a factor of 2 about (1,0,0)
// sends x = 3 to 5.
ON_Xform ON_Xform::ScaleTransformation(const ON_3dPoint& P, double sx, double sy, double sz)
{
    const ON_Xform S = DiagonalTransformation(sx, sy, sz);
    if (P.x == 0.0 && P.y == 0.0 && P.z == 0.0) return S;
    return TranslationTransformation(ON_3dVector(P)) * S * TranslationTransformation(-ON_3dVector(P));
}
ON_Xform ON_Xform::RotationTransformation(double angle, ON_3dVector axis, ON_3dPoint center)
{
    ON_Xform x;
    x.Rotation(angle, axis, center);
    return x;
}

// ---- plane-based transformations

void ON_Xform::Rotation(const ON_Plane& plane0, const ON_Plane& plane1)
{
    Rotation(plane0.origin, plane0.xaxis, plane0.yaxis, plane0.zaxis, plane1.origin, plane1.xaxis, plane1.yaxis,
             plane1.zaxis);
}

bool ON_Xform::ChangeBasis(const ON_Plane& plane0, const ON_Plane& plane1)
{
    return ChangeBasis(plane0.origin, plane0.xaxis, plane0.yaxis, plane0.zaxis, plane1.origin, plane1.xaxis,
                       plane1.yaxis, plane1.zaxis);
}

void ON_Xform::Scale(const ON_Plane& plane, double x, double y, double z)
{
    // openNURBS passes the y and z factors swapped here; kept for identical results.
    *this = ScaleTransformation(plane, x, z, y);
}

void ON_Xform::Shear(const ON_Plane& plane, const ON_3dVector& x1, const ON_3dVector& y1, const ON_3dVector& z1)
{
    *this = ShearTransformation(plane, x1, y1, z1);
}

// Drops the component along the normal by keeping the X and Y ones, which needs unit,
// perpendicular axes. The map is many-to-one, so it has no inverse.
void ON_Xform::PlanarProjection(const ON_Plane& plane)
{
    const ON_3dVector& X = plane.xaxis;
    const ON_3dVector& Y = plane.yaxis;
    const ON_3dPoint& O = plane.origin;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m_xform[i][j] = X[i] * X[j] + Y[i] * Y[j];
        m_xform[3][i] = 0.0;
    }
    for (int i = 0; i < 3; ++i)
        m_xform[i][3] = O[i] - (m_xform[i][0] * O.x + m_xform[i][1] * O.y + m_xform[i][2] * O.z);
    m_xform[3][3] = 1.0;
}

ON_Xform ON_Xform::ScaleTransformation(const ON_Plane& plane, double sx, double sy, double sz)
{
    if (sx == sy && sy == sz) return ScaleTransformation(plane.origin, sx);
    return ShearTransformation(plane, sx * plane.xaxis, sy * plane.yaxis, sz * plane.zaxis);
}

// S0 reads coordinates along the plane's axes, and S1 rebuilds the point with x1, y1, z1 in their
// place, so xaxis goes to x1 while the plane's origin stays put.
ON_Xform ON_Xform::ShearTransformation(const ON_Plane& plane, const ON_3dVector& x1, const ON_3dVector& y1,
                                       const ON_3dVector& z1)
{
    ON_Xform S0(ON_origin, plane.xaxis, plane.yaxis, plane.zaxis);
    S0.Transpose();  // rows X, Y, Z
    const ON_Xform S1(ON_origin, x1, y1, z1);
    const ON_3dVector O(plane.origin);
    return TranslationTransformation(O) * S1 * S0 * TranslationTransformation(-O);
}

// Mirrors across the plane after dividing its equation by the length of the normal. For 2z - 10 =
// 0 that gives N = (0,0,1), d = -5 and an offset of 10, so z = 1 goes to 9. A zero normal yields
// the identity.
ON_Xform ON_Xform::MirrorTransformation(const ON_PlaneEquation& e)
{
    const double len = e.Direction().Length();
    ON_Xform m = IdentityTransformation;
    if (!(len > 0.0)) return m;
    const ON_3dVector N = e.Direction() / len;
    const double d = e.d / len;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m_xform[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * N[i] * N[j];
        m.m_xform[i][3] = -2.0 * d * N[i];
    }
    return m;
}
