/*
 * Implements the arithmetic, unitizing, angle tests and transforms of the 2d, 3d and 4d point and
 * vector types, in double and float. Shared templates at the top carry the rules common to several
 * types. Points are transformed with an implied weight of 1 and a perspective divide, while
 * vectors use weight 0, so translation leaves them alone; 4d points carry their own weight.
 * Rotations build a matrix and go through the type's Transform or the double vector's. Compound
 * operators are mostly written in terms of the binary ones, and the free products at the end serve
 * the planes and frames built on these types.
 */
#include "opennurbs_point.h"

#include <limits>

#include "opennurbs_xform.h"

namespace {
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// openNURBS's unitize: exact divide, a denormal rescue by 2^1023, otherwise the zero vector and false.
template <class V>
bool UnitizeDouble(V& v)
{
    const double d = v.Length();
    // ON_DBL_MIN is the smallest normal double; below it d itself has lost bits and dividing by it
    // would be inaccurate.
    if (std::isfinite(d) && d > ON_DBL_MIN) {
        for (int i = 0; i < V::dimension; ++i) v[i] /= d;
        return true;
    }
    if (std::isfinite(d) && d > 0.0) {
        V t = v;
        // Lifts a tiny vector back into the normal range: a length of 1e-310 becomes about 0.009,
        // which can be divided accurately.
        for (int i = 0; i < V::dimension; ++i) t[i] *= 8.9884656743115795386465259539451e+307;
        const double d2 = t.Length();
        if (std::isfinite(d2) && d2 > ON_DBL_MIN) {
            for (int i = 0; i < V::dimension; ++i) v[i] = t[i] / d2;
            return true;
        }
    }
    // A zero, infinite or NaN length ends here, so a failed call wipes the previous components.
    v.Zero();
    return false;
}

// Gives 1 for the same direction, -1 for opposite and 0 otherwise, with the tolerance in radians.
// A zero vector is parallel to nothing because its product of lengths is 0.
template <class V>
int ParallelTest(const V& a, const V& b, double angle_tolerance)
{
    const double ll = a.Length() * b.Length();
    if (ll > 0.0) {
        const double cos_angle = (a * b) / ll;
        const double cos_tol = std::cos(angle_tolerance);
        // A smaller angle has a larger cosine, hence >=. For a tolerance of one degree the
        // threshold is about 0.99985.
        if (cos_angle >= cos_tol) return 1;
        if (cos_angle <= -cos_tol) return -1;
    }
    return 0;
}

// The absolute cosine equals the sine of the deviation from a right angle, which is why it is
// compared with sin of the tolerance. A zero vector is perpendicular to nothing.
template <class V>
bool PerpendicularTest(const V& a, const V& b, double angle_tolerance)
{
    const double ll = a.Length() * b.Length();
    return ll > 0.0 && std::fabs((a * b) / ll) <= std::sin(angle_tolerance);
}

// Row r of xform applied to (x,y,z,w).
double Row(const ON_Xform& m, int r, double x, double y, double z, double w)
{
    return m.m_xform[r][0] * x + m.m_xform[r][1] * y + m.m_xform[r][2] * z + m.m_xform[r][3] * w;
}

// The result takes the type of the left operand, so a point plus a vector is a point. Operators
// that must return another type build it by hand.
template <class A, class B, class F>
auto Combine(const A& a, const B& b, F f)
{
    return A::template Combined<A>(a, b, f);
}
// Generic, so the same pair serves float and double components without conversion.
const auto kAdd = [](auto a, auto b) { return a + b; };
const auto kSub = [](auto a, auto b) { return a - b; };
}  // namespace

const ON_2dPoint ON_2dPoint::Origin(0.0, 0.0);
const ON_2dPoint ON_2dPoint::UnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_2dPoint ON_2dPoint::NanPoint(kNan, kNan);
const ON_2dVector ON_2dVector::ZeroVector(0.0, 0.0);
const ON_2dVector ON_2dVector::XAxis(1.0, 0.0);
const ON_2dVector ON_2dVector::YAxis(0.0, 1.0);
const ON_2dVector ON_2dVector::UnsetVector(ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dPoint ON_3dPoint::Origin(0.0, 0.0, 0.0);
const ON_3dPoint ON_3dPoint::UnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dPoint ON_3dPoint::NanPoint(kNan, kNan, kNan);
const ON_3dVector ON_3dVector::ZeroVector(0.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::XAxis(1.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::YAxis(0.0, 1.0, 0.0);
const ON_3dVector ON_3dVector::ZAxis(0.0, 0.0, 1.0);
const ON_3dVector ON_3dVector::UnsetVector(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dVector ON_3dVector::NanVector(kNan, kNan, kNan);
const ON_4dPoint ON_4dPoint::Zero(0.0, 0.0, 0.0, 0.0);
const ON_4dPoint ON_4dPoint::UnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3fPoint ON_3fPoint::Origin(0.f, 0.f, 0.f);
const ON_3fVector ON_3fVector::ZeroVector(0.f, 0.f, 0.f);
const ON_3fVector ON_3fVector::XAxis(1.f, 0.f, 0.f);
const ON_3fVector ON_3fVector::YAxis(0.f, 1.f, 0.f);
const ON_3fVector ON_3fVector::ZAxis(0.f, 0.f, 1.f);

// Spelled out from literals and not copied from the class constants, so neither set depends on the
// other having been initialized first.
const ON_3dPoint ON_origin(0.0, 0.0, 0.0);
const ON_3dPoint ON_UNSET_POINT(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dVector ON_UNSET_VECTOR(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dVector ON_xaxis(1.0, 0.0, 0.0);
const ON_3dVector ON_yaxis(0.0, 1.0, 0.0);
const ON_3dVector ON_zaxis(0.0, 0.0, 1.0);

// ---- ON_2dPoint / ON_2dVector

ON_2dPoint::ON_2dPoint(const ON_3dPoint& p) : x(p.x), y(p.y) {}
ON_2dPoint::ON_2dPoint(const ON_4dPoint& p)
{
    // A weight of 0 or 1 leaves the coordinates undivided, so a point at infinity keeps its
    // direction. (4,6,0,2) becomes (2,3).
    const double w = (p.w != 1.0 && p.w != 0.0) ? 1.0 / p.w : 1.0;
    x = w * p.x;
    y = w * p.y;
}
ON_2dPoint::ON_2dPoint(const ON_2fPoint& p) : x(p.x), y(p.y) {}
ON_2dPoint::ON_2dPoint(const ON_2dVector& v) : x(v.x), y(v.y) {}

void ON_2dPoint::Transform(const ON_Xform& m)
{
    const double* r0 = m.m_xform[0];
    const double* r1 = m.m_xform[1];
    const double* r3 = m.m_xform[3];
    // The third column is skipped because a 2d point has z = 0.
    double w = r3[0] * x + r3[1] * y + r3[3];
    // A zero weight stays zero, so finite input then collapses to (0,0).
    if (w != 0.0) w = 1.0 / w;
    // Held in a temporary because the y row below still needs the old x.
    const double xx = w * (r0[0] * x + r0[1] * y + r0[3]);
    y = w * (r1[0] * x + r1[1] * y + r1[3]);
    x = xx;
}

void ON_2dPoint::Rotate(double angle, const ON_2dPoint& center)
{
    Rotate(std::sin(angle), std::cos(angle), center);
}
void ON_2dPoint::Rotate(double s, double c, const ON_2dPoint& center)
{
    ON_Xform rot;
    // The center is lifted to 3d and the turn is made about the z axis, counterclockwise for a
    // positive angle.
    rot.Rotation(s, c, ON_3dVector::ZAxis, ON_3dPoint(center));
    Transform(rot);
}

ON_2dPoint& ON_2dPoint::operator+=(const ON_2dVector& v)
{
    return *this = *this + v;
}
ON_2dPoint& ON_2dPoint::operator-=(const ON_2dVector& v)
{
    return *this = *this - v;
}
ON_2dPoint& ON_2dPoint::operator+=(const ON_2dPoint& p)
{
    return *this = *this + p;
}
ON_2dPoint ON_2dPoint::operator+(const ON_2dPoint& p) const
{
    return Combine(*this, p, kAdd);
}
ON_2dPoint ON_2dPoint::operator+(const ON_2dVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_2dVector ON_2dPoint::operator-(const ON_2dPoint& p) const
{
    return ON_2dVector(x - p.x, y - p.y);
}
ON_2dPoint ON_2dPoint::operator-(const ON_2dVector& v) const
{
    return Combine(*this, v, kSub);
}

ON_2dVector::ON_2dVector(const ON_3dVector& v) : x(v.x), y(v.y) {}
ON_2dVector::ON_2dVector(const ON_2fVector& v) : x(v.x), y(v.y) {}
bool ON_2dVector::Unitize()
{
    return UnitizeDouble(*this);
}
ON_2dVector ON_2dVector::UnitVector() const
{
    ON_2dVector u = *this;
    // The flag is dropped, so a vector that can't be unitized yields the zero vector.
    u.Unitize();
    return u;
}
bool ON_2dVector::IsUnitVector() const
{
    // The unset checks come first, so a vector with an unset component is never taken for a unit
    // one.
    return x != ON_UNSET_VALUE && y != ON_UNSET_VALUE && std::fabs(Length() - 1.0) <= ON_SQRT_EPSILON;
}
bool ON_2dVector::PerpendicularTo(const ON_2dVector& v)
{
    // A quarter turn counterclockwise that keeps the length: (3,4) gives (-4,3). The result is
    // false when v is zero.
    y = v.x;
    x = -v.y;
    return x != 0.0 || y != 0.0;
}
bool ON_2dVector::PerpendicularTo(const ON_2dPoint& p0, const ON_2dPoint& p1)
{
    return PerpendicularTo(p1 - p0);
}
int ON_2dVector::IsParallelTo(const ON_2dVector& v, double tol) const
{
    return ParallelTest(*this, v, tol);
}
bool ON_2dVector::IsPerpendicularTo(const ON_2dVector& v, double tol) const
{
    return PerpendicularTest(*this, v, tol);
}
void ON_2dVector::Transform(const ON_Xform& m)
{
    // Uses the upper left 2x2 block alone; translation and the perspective row don't act on a 2d
    // vector.
    const double xx = m.m_xform[0][0] * x + m.m_xform[0][1] * y;
    y = m.m_xform[1][0] * x + m.m_xform[1][1] * y;
    x = xx;
}
void ON_2dVector::Rotate(double angle)
{
    Rotate(std::sin(angle), std::cos(angle));
}
void ON_2dVector::Rotate(double s, double c)
{
    ON_Xform rot;
    rot.Rotation(s, c, ON_3dVector::ZAxis, ON_3dPoint::Origin);
    Transform(rot);
}
ON_2dVector& ON_2dVector::operator+=(const ON_2dVector& v)
{
    return *this = *this + v;
}
ON_2dVector& ON_2dVector::operator-=(const ON_2dVector& v)
{
    return *this = *this - v;
}
ON_2dVector ON_2dVector::operator+(const ON_2dVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_2dVector ON_2dVector::operator-(const ON_2dVector& v) const
{
    return Combine(*this, v, kSub);
}
ON_2dPoint ON_2dVector::operator+(const ON_2dPoint& p) const
{
    return p + *this;
}

// ---- ON_3dPoint

ON_3dPoint::ON_3dPoint(const float* p) : x(p ? p[0] : 0.0), y(p ? p[1] : 0.0), z(p ? p[2] : 0.0) {}
ON_3dPoint::ON_3dPoint(const ON_2fPoint& p) : x(p.x), y(p.y), z(0.0) {}
ON_3dPoint::ON_3dPoint(const ON_3fPoint& p) : x(p.x), y(p.y), z(p.z) {}
ON_3dPoint::ON_3dPoint(const ON_4dPoint& p)
{
    // Same rule as the 2d conversion: (2,4,6,2) becomes (1,2,3), while weight 0 leaves the
    // coordinates as they are.
    const double w = (p.w != 1.0 && p.w != 0.0) ? 1.0 / p.w : 1.0;
    x = w * p.x;
    y = w * p.y;
    z = w * p.z;
}
ON_3dPoint::ON_3dPoint(const ON_3dVector& v) : x(v.x), y(v.y), z(v.z) {}
ON_3dPoint::ON_3dPoint(const ON_3fVector& v) : x(v.x), y(v.y), z(v.z) {}

double ON_3dPoint::Fuzz(double absolute_tolerance) const
{
    // The larger of a tolerance relative to the point's size and the absolute one, so the fuzz
    // never drops below absolute_tolerance.
    return std::fmax(MaximumCoordinate() * ON_RELATIVE_TOLERANCE, absolute_tolerance);
}

void ON_3dPoint::Transform(const ON_Xform& m)
{
    // The weight and all three rows must read the old coordinates. x and y are therefore parked in
    // temporaries, and z can be assigned directly because it comes last.
    double w = Row(m, 3, x, y, z, 1.0);
    if (w != 0.0) w = 1.0 / w;
    const double xx = w * Row(m, 0, x, y, z, 1.0);
    const double yy = w * Row(m, 1, x, y, z, 1.0);
    z = w * Row(m, 2, x, y, z, 1.0);
    x = xx;
    y = yy;
}

void ON_3dPoint::Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center)
{
    Rotate(std::sin(angle), std::cos(angle), axis, center);
}
void ON_3dPoint::Rotate(double s, double c, const ON_3dVector& axis, const ON_3dPoint& center)
{
    ON_Xform rot;
    rot.Rotation(s, c, axis, center);
    Transform(rot);
}

ON_3dPoint& ON_3dPoint::operator+=(const ON_3dVector& v)
{
    return *this = *this + v;
}
ON_3dPoint& ON_3dPoint::operator-=(const ON_3dVector& v)
{
    return *this = *this - v;
}
ON_3dPoint& ON_3dPoint::operator+=(const ON_3dPoint& p)
{
    return *this = *this + p;
}
ON_3dPoint& ON_3dPoint::operator-=(const ON_3dPoint& p)
{
    // Calls Combine directly because the binary minus of two points returns a vector, not a point.
    return *this = Combine(*this, p, kSub);
}
ON_3dPoint ON_3dPoint::operator+(const ON_3dPoint& p) const
{
    return Combine(*this, p, kAdd);
}
ON_3dPoint ON_3dPoint::operator+(const ON_3dVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_3dVector ON_3dPoint::operator-(const ON_3dPoint& p) const
{
    return ON_3dVector(x - p.x, y - p.y, z - p.z);
}
ON_3dPoint ON_3dPoint::operator-(const ON_3dVector& v) const
{
    return Combine(*this, v, kSub);
}
ON_3dVector ON_3dPoint::operator-(const ON_2dPoint& p) const
{
    return *this - ON_3dPoint(p);
}

// ---- ON_3dVector

ON_3dVector::ON_3dVector(const ON_3fVector& v) : x(v.x), y(v.y), z(v.z) {}
ON_3dVector::ON_3dVector(const ON_3fPoint& p) : x(p.x), y(p.y), z(p.z) {}

double ON_3dVector::Fuzz(double absolute_tolerance) const
{
    return std::fmax(MaximumCoordinate() * ON_RELATIVE_TOLERANCE, absolute_tolerance);
}
bool ON_3dVector::Unitize()
{
    return UnitizeDouble(*this);
}
double ON_3dVector::LengthAndUnitize()
{
    // The length has to be taken before Unitize overwrites the components. (0,3,4) returns 5 and
    // becomes (0,0.6,0.8); a failure returns 0.
    const double d = Length();
    return Unitize() ? d : 0.0;
}
ON_3dVector ON_3dVector::UnitVector() const
{
    ON_3dVector u = *this;
    u.Unitize();
    return u;
}
// Returns a reference to a static constant, and an index outside 0 to 2 gives ZeroVector.
const ON_3dVector& ON_3dVector::UnitVector(int index)
{
    switch (index) {
        case 0:
            return XAxis;
        case 1:
            return YAxis;
        case 2:
            return ZAxis;
        default:
            return ZeroVector;
    }
}
bool ON_3dVector::IsUnitVector() const
{
    return x != ON_UNSET_VALUE && y != ON_UNSET_VALUE && z != ON_UNSET_VALUE &&
           std::fabs(Length() - 1.0) <= ON_SQRT_EPSILON;
}

// Swaps two components of v, negates one of them and zeroes the third, so the dot product with v
// cancels. The result isn't unitized.
bool ON_3dVector::PerpendicularTo(const ON_3dVector& v)
{
    // Rotate within the plane of v's two largest components.
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ay > ax) {
        if (az > ay) {
            // Here z is largest, then y. For v (1,2,3) this sets (0,3,-2), and the dot product is
            // 6 - 6 = 0.
            Set(0.0, v.z, -v.y);
            // In each branch the returned test looks at the largest component of v, which is zero
            // just when v is the zero vector.
            return v.z != 0.0;
        }
        if (az >= ax) {
            // Here y is largest, then z: (1,3,2) gives (0,-2,3).
            Set(0.0, -v.z, v.y);
            return v.y != 0.0;
        }
        Set(v.y, -v.x, 0.0);
        return v.y != 0.0;
    }
    if (az > ax) {
        Set(v.z, 0.0, -v.x);
        return v.z != 0.0;
    }
    if (az > ay) {
        Set(-v.z, 0.0, v.x);
        return v.x != 0.0;
    }
    // The zero vector also arrives here, as no strict comparison holds for it, and returns false.
    Set(-v.y, v.x, 0.0);
    return v.x != 0.0;
}

bool ON_3dVector::PerpendicularTo(const ON_3dPoint& p0, const ON_3dPoint& p1, const ON_3dPoint& p2)
{
    // V[i] is the edge opposite point i. The edges sum to zero, so the three cross products below
    // are equal in exact arithmetic and differ by rounding alone.
    const ON_3dVector V[3] = {p2 - p1, p0 - p2, p1 - p0};
    // The order gives a right-handed normal: (0,0,0), (1,0,0), (0,1,0) produce (0,0,1).
    ON_3dVector Nv[3] = {ON_CrossProduct(V[1], V[2]), ON_CrossProduct(V[2], V[0]), ON_CrossProduct(V[0], V[1])};
    double err[3];
    for (int i = 0; i < 3; ++i) {
        // Collinear or coincident points make a cross product vanish; the result is then the zero
        // vector and false.
        if (!Nv[i].Unitize()) {
            Zero();
            return false;
        }
        err[i] = 0.0;
        // Sums the cosines between this candidate and the edges, which would be 0 for a perfect
        // normal. Edge lengths are divided out so long edges don't dominate.
        for (int j = 0; j < 3; ++j) err[i] += std::fabs(Nv[i] * V[j]) / V[j].Length();
    }
    int best = 0;
    // Strict comparisons keep the lower index on a tie.
    if (err[1] < err[best]) best = 1;
    if (err[2] < err[best]) best = 2;
    *this = Nv[best];
    return true;
}

int ON_3dVector::IsParallelTo(const ON_3dVector& v, double tol) const
{
    return ParallelTest(*this, v, tol);
}
bool ON_3dVector::IsPerpendicularTo(const ON_3dVector& v, double tol) const
{
    return PerpendicularTest(*this, v, tol);
}

void ON_3dVector::Transform(const ON_Xform& m)
{
    // Weight 0 drops the translation column, and no perspective divide is made.
    const double xx = Row(m, 0, x, y, z, 0.0);
    const double yy = Row(m, 1, x, y, z, 0.0);
    z = Row(m, 2, x, y, z, 0.0);
    x = xx;
    y = yy;
}
void ON_3dVector::Rotate(double angle, const ON_3dVector& axis)
{
    Rotate(std::sin(angle), std::cos(angle), axis);
}
void ON_3dVector::Rotate(double s, double c, const ON_3dVector& axis)
{
    ON_Xform rot;
    // A vector has no position, so the rotation is centered on the world origin.
    rot.Rotation(s, c, axis, ON_3dPoint::Origin);
    Transform(rot);
}

ON_3dVector& ON_3dVector::operator+=(const ON_3dVector& v)
{
    return *this = *this + v;
}
ON_3dVector& ON_3dVector::operator-=(const ON_3dVector& v)
{
    return *this = *this - v;
}
ON_3dVector ON_3dVector::operator+(const ON_3dVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_3dVector ON_3dVector::operator-(const ON_3dVector& v) const
{
    return Combine(*this, v, kSub);
}
ON_3dPoint ON_3dVector::operator+(const ON_3dPoint& p) const
{
    return p + *this;
}
ON_3dPoint ON_3dVector::operator-(const ON_3dPoint& p) const
{
    return ON_3dPoint(x - p.x, y - p.y, z - p.z);
}

// ---- ON_4dPoint

ON_4dPoint::ON_4dPoint(const double* p) : x(p ? p[0] : 0.0), y(p ? p[1] : 0.0), z(p ? p[2] : 0.0), w(p ? p[3] : 1.0) {}

bool ON_4dPoint::Normalize()
{
    const double c = MaximumCoordinate();
    if (c == 0.0) return false;
    // Scaling by the largest coordinate keeps the squares from overflowing. For (3e200,4e200,0,0),
    // c is 4e200 and the root is 1.25, so len is 5e200 and the point becomes (0.6,0.8,0,0).
    const double a = x / c, b = y / c, d = z / c, e = w / c;
    const double len = c * std::sqrt(a * a + b * b + d * d + e * e);
    x /= len;
    y /= len;
    z /= len;
    w /= len;
    return true;
}

void ON_4dPoint::Transform(const ON_Xform& m)
{
    const double xx = Row(m, 0, x, y, z, w), yy = Row(m, 1, x, y, z, w), zz = Row(m, 2, x, y, z, w);
    // Written after xx, yy and zz, which need the old w. No divide follows, so the result stays
    // homogeneous.
    w = Row(m, 3, x, y, z, w);
    Set(xx, yy, zz, w);
}

namespace {
// Sum or difference of homogeneous points with different weights scales both to a common weight.
ON_4dPoint HomogeneousSum(const ON_4dPoint& a, const ON_4dPoint& b, double sign)
{
    // With equal weights the coordinates add and the weight is kept, not summed: (1,0,0,1) +
    // (3,0,0,1) = (4,0,0,1). If one weight is 0, that operand is added unscaled and the other
    // weight is used.
    if (a.w == b.w || a.w == 0.0 || b.w == 0.0) {
        return ON_4dPoint(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w == 0.0 ? b.w : a.w);
    }
    // Signed square roots of the weights. The absolute value keeps sqrt defined for a negative
    // weight.
    const double s1 = std::copysign(std::sqrt(std::fabs(a.w)), a.w);
    const double s2 = std::copysign(std::sqrt(std::fabs(b.w)), b.w);
    // These factors bring both operands to weight s1 * s2. For (4,0,0,4) and (3,0,0,1), s1 = 2 and
    // s2 = 1, so f1 = 0.5 and f2 = 2; the sum is (8,0,0,2), which is 4 after dividing, the same as
    // 1 + 3.
    const double f1 = s2 / s1, f2 = s1 / s2;
    return ON_4dPoint(a.x * f1 + sign * b.x * f2, a.y * f1 + sign * b.y * f2, a.z * f1 + sign * b.z * f2, s1 * s2);
}
}  // namespace

ON_4dPoint& ON_4dPoint::operator+=(const ON_4dPoint& p)
{
    return *this = *this + p;
}
ON_4dPoint& ON_4dPoint::operator-=(const ON_4dPoint& p)
{
    return *this = *this - p;
}
ON_4dPoint ON_4dPoint::operator+(const ON_4dPoint& p) const
{
    return HomogeneousSum(*this, p, 1.0);
}
ON_4dPoint ON_4dPoint::operator-(const ON_4dPoint& p) const
{
    return HomogeneousSum(*this, p, -1.0);
}

// ---- float types

void ON_2fPoint::Transform(const ON_Xform& m)
{
    // The work is done in double and rounded to float once, at the end.
    ON_2dPoint p(x, y);
    p.Transform(m);
    Set(float(p.x), float(p.y));
}
ON_2fPoint ON_2fPoint::operator+(const ON_2fPoint& p) const
{
    return Combine(*this, p, kAdd);
}
ON_2fPoint ON_2fPoint::operator+(const ON_2fVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_2fVector ON_2fPoint::operator-(const ON_2fPoint& p) const
{
    return ON_2fVector(x - p.x, y - p.y);
}

bool ON_2fVector::Unitize()
{
    const double d = Length();
    // Zero and NaN lengths both fail this test, and the vector keeps its old value, whereas the
    // double types become zero.
    if (!(d > 0.0)) return false;
    Set(float(x / d), float(y / d));
    return true;
}
ON_2fVector ON_2fVector::operator+(const ON_2fVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_2fVector ON_2fVector::operator-(const ON_2fVector& v) const
{
    return Combine(*this, v, kSub);
}

ON_3fPoint::ON_3fPoint(const ON_3fVector& v) : x(v.x), y(v.y), z(v.z) {}

void ON_3fPoint::Transform(const ON_Xform& m)
{
    const double w = Row(m, 3, x, y, z, 1.0);
    // A point sent to infinity becomes NaN here, unlike ON_3dPoint::Transform, which leaves its
    // weight at zero.
    if (w == 0.0) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        Set(nan, nan, nan);
        return;
    }
    const double r = 1.0 / w;
    // All three rows are evaluated before Set, since each reads the old x, y and z.
    const double xx = r * Row(m, 0, x, y, z, 1.0), yy = r * Row(m, 1, x, y, z, 1.0), zz = r * Row(m, 2, x, y, z, 1.0);
    Set(float(xx), float(yy), float(zz));
}
void ON_3fPoint::Rotate(double angle, const ON_3fVector& axis, const ON_3fPoint& center)
{
    Rotate(std::sin(angle), std::cos(angle), axis, center);
}
void ON_3fPoint::Rotate(double s, double c, const ON_3fVector& axis, const ON_3fPoint& center)
{
    ON_Xform rot;
    rot.Rotation(s, c, ON_3dVector(axis), ON_3dPoint(center));
    Transform(rot);
}
ON_3fPoint& ON_3fPoint::operator+=(const ON_3fVector& v)
{
    return *this = *this + v;
}
ON_3fPoint& ON_3fPoint::operator-=(const ON_3fVector& v)
{
    return *this = *this - v;
}
ON_3fPoint ON_3fPoint::operator+(const ON_3fPoint& p) const
{
    return Combine(*this, p, kAdd);
}
ON_3fPoint ON_3fPoint::operator+(const ON_3fVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_3fVector ON_3fPoint::operator-(const ON_3fPoint& p) const
{
    return ON_3fVector(x - p.x, y - p.y, z - p.z);
}
ON_3fPoint ON_3fPoint::operator-(const ON_3fVector& v) const
{
    return Combine(*this, v, kSub);
}
ON_3dPoint ON_3fPoint::operator+(const ON_3dVector& v) const
{
    // Widened to double before the addition, so the small part of v isn't lost to float rounding.
    return ON_3dPoint(*this) + v;
}
ON_3dVector ON_3fPoint::operator-(const ON_3dPoint& p) const
{
    return ON_3dPoint(*this) - p;
}

bool ON_3fVector::Unitize()
{
    const double d = Length();
    // As with the 2d float vector, failure leaves the components unchanged.
    if (!(d > 0.0)) return false;
    Set(float(x / d), float(y / d), float(z / d));
    return true;
}
ON_3fVector ON_3fVector::UnitVector() const
{
    ON_3fVector u = *this;
    u.Unitize();
    return u;
}
bool ON_3fVector::IsUnitVector() const
{
    // Uses the float tolerance, because components rounded to float can't meet the double one
    // reliably.
    return std::fabs(Length() - 1.0) <= ON_SQRT_FLOAT_EPSILON;
}
bool ON_3fVector::PerpendicularTo(const ON_3fVector& v) const
{
    // A const test, unlike ON_3dVector::PerpendicularTo, which overwrites the vector with a
    // perpendicular one.
    return IsPerpendicularTo(v);
}
bool ON_3fVector::IsPerpendicularTo(const ON_3fVector& v, double tol) const
{
    return PerpendicularTest(*this, v, tol);
}
int ON_3fVector::IsParallelTo(const ON_3fVector& v, double tol) const
{
    return ParallelTest(*this, v, tol);
}
void ON_3fVector::Transform(const ON_Xform& m)
{
    ON_3dVector v(*this);
    v.Transform(m);
    *this = ON_3fVector(v);
}
void ON_3fVector::Rotate(double angle, const ON_3fVector& axis)
{
    Rotate(std::sin(angle), std::cos(angle), axis);
}
void ON_3fVector::Rotate(double s, double c, const ON_3fVector& axis)
{
    ON_3dVector v(*this);
    // Matrix and product are computed in double, and the components are rounded back once.
    v.Rotate(s, c, ON_3dVector(axis));
    *this = ON_3fVector(v);
}
ON_3fVector& ON_3fVector::operator+=(const ON_3fVector& v)
{
    return *this = *this + v;
}
ON_3fVector& ON_3fVector::operator-=(const ON_3fVector& v)
{
    return *this = *this - v;
}
ON_3fVector ON_3fVector::operator+(const ON_3fVector& v) const
{
    return Combine(*this, v, kAdd);
}
ON_3fVector ON_3fVector::operator-(const ON_3fVector& v) const
{
    return Combine(*this, v, kSub);
}

// ---- products

double ON_DotProduct(const ON_2dVector& a, const ON_2dVector& b)
{
    return a.x * b.x + a.y * b.y;
}
double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double ON_DotProduct(const ON_3dVector& a, const ON_3fVector& b)
{
    // Mixing types promotes the float operand, so this sum is formed in double.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double ON_DotProduct(const ON_3fVector& a, const ON_3dVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float ON_DotProduct(const ON_3fVector& a, const ON_3fVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
ON_3dVector ON_CrossProduct(const ON_2dVector& a, const ON_2dVector& b)
{
    // Just z can be nonzero for vectors in the plane. It is the signed area of their
    // parallelogram, positive when b lies counterclockwise from a: (1,0) and (0,1) give 1.
    return ON_3dVector(0.0, 0.0, a.x * b.y - b.x * a.y);
}
ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b)
{
    // Right-handed and dependent on order: x cross y is z, and swapping the operands negates the
    // result.
    return ON_3dVector(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y);
}
ON_3dVector ON_CrossProduct(const double* a, const double* b)
{
    // Each pointer must refer to three doubles.
    return ON_CrossProduct(ON_3dVector(a), ON_3dVector(b));
}
ON_3fVector ON_CrossProduct(const ON_3fVector& a, const ON_3fVector& b)
{
    return ON_3fVector(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y);
}
double ON_TripleProduct(const ON_3dVector& a, const ON_3dVector& b, const ON_3dVector& c)
{
    // Signed volume of the box spanned by the three vectors: 1 for the x, y, z axes in order and
    // -1 if two are swapped. ON_IsRightHandFrame relies on that sign.
    return a * ON_CrossProduct(b, c);
}
