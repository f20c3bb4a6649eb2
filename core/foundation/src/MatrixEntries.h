#pragma once
// The entries of the classic projection, viewing and rotation matrices, written once for the float
// (Ky::matrix44) and the double (ON_Xform) builders. Entries are indexed [row][column].
#include <array>
#include <cmath>
#include <numbers>

namespace Ky::detail {

template <class T>
using Entries = std::array<std::array<T, 4>, 4>;

template <class T>
Entries<T> IdentityEntries()
{
    Entries<T> m{};
    for (int i = 0; i < 4; ++i) m[i][i] = T(1);
    return m;
}

template <class T>
Entries<T> TranslateEntries(T x, T y, T z)
{
    Entries<T> m = IdentityEntries<T>();
    m[0][3] = x, m[1][3] = y, m[2][3] = z;
    return m;
}

// (x, y, z) is the unit axis, or zero.
template <class T>
Entries<T> RotateEntries(T x, T y, T z, T angle)
{
    const T c = std::cos(angle), s = std::sin(angle), t = T(1) - c;
    Entries<T> m{};
    m[0][0] = t * x * x + c, m[0][1] = t * x * y - s * z, m[0][2] = t * x * z + s * y;
    m[1][0] = t * x * y + s * z, m[1][1] = t * y * y + c, m[1][2] = t * y * z - s * x;
    m[2][0] = t * x * z - s * y, m[2][1] = t * y * z + s * x, m[2][2] = t * z * z + c;
    m[3][3] = T(1);
    return m;
}

// Rotation about the named axis; a letter other than x, y, z writes only (3,3) into `m`.
template <class T>
void RotateNamedEntries(Entries<T>& m, char axis, T angle)
{
    const T c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 'X':
        case 'x':
            m[0][0] = T(1), m[0][1] = T(0), m[0][2] = T(0);
            m[1][0] = T(0), m[1][1] = c, m[1][2] = -s;
            m[2][0] = T(0), m[2][1] = s, m[2][2] = c;
            break;
        case 'Y':
        case 'y':
            m[0][0] = c, m[0][1] = T(0), m[0][2] = s;
            m[1][0] = T(0), m[1][1] = T(1), m[1][2] = T(0);
            m[2][0] = -s, m[2][1] = T(0), m[2][2] = c;
            break;
        case 'Z':
        case 'z':
            m[0][0] = c, m[0][1] = -s, m[0][2] = T(0);
            m[1][0] = s, m[1][1] = c, m[1][2] = T(0);
            m[2][0] = T(0), m[2][1] = T(0), m[2][2] = T(1);
            break;
        default:
            break;
    }
    m[0][3] = m[1][3] = m[2][3] = T(0);
    m[3][0] = m[3][1] = m[3][2] = T(0);
    m[3][3] = T(1);
}

template <class T>
Entries<T> FrustumEntries(T l, T r, T b, T t, T n, T f)
{
    Entries<T> m{};
    m[0][0] = T(2) * n / (r - l);
    m[1][1] = T(2) * n / (t - b);
    m[0][2] = (r + l) / (r - l);
    m[1][2] = (t + b) / (t - b);
    m[2][2] = -(f + n) / (f - n);
    m[2][3] = -T(2) * f * n / (f - n);
    m[3][2] = T(-1);
    return m;
}

template <class T>
Entries<T> OrthoEntries(T l, T r, T b, T t, T n, T f)
{
    Entries<T> m{};
    m[0][0] = T(2) / (r - l);
    m[1][1] = T(2) / (t - b);
    m[2][2] = T(-2) / (f - n);
    m[0][3] = -(r + l) / (r - l);
    m[1][3] = -(t + b) / (t - b);
    m[2][3] = -(f + n) / (f - n);
    m[3][3] = T(1);
    return m;
}

// fovy in degrees. The half angle is formed in T, converted to radians in double, then back to T.
template <class T>
Entries<T> PerspectiveEntries(T fovy, T aspect, T n, T f)
{
    const T h = static_cast<T>(static_cast<double>(fovy / T(2)) * std::numbers::pi / 180.0);
    const T k = std::cos(h) / std::sin(h);
    Entries<T> m{};
    m[0][0] = k / aspect;
    m[1][1] = k;
    m[2][2] = -(f + n) / (f - n);
    m[2][3] = -T(2) * f * n / (f - n);
    m[3][2] = T(-1);
    return m;
}

// Columns 0 to 2 are the axes (any type with operator[]), column 3 is (0, 0, 0, 1).
template <class T, class V>
Entries<T> OrthoNormalEntries(const V& xAxis, const V& yAxis, const V& zAxis)
{
    Entries<T> m{};
    for (int r = 0; r < 3; ++r) m[r][0] = xAxis[r], m[r][1] = yAxis[r], m[r][2] = zAxis[r];
    m[3][3] = T(1);
    return m;
}

// The rotation part of gluLookAt: rows s, u and -f, for forward = center - eye. `unit` makes a
// vector unit (zero stays zero), `cross` is the cross product.
template <class T, class V, class Unit, class Cross>
Entries<T> LookAtRotationEntries(const V& forward, const V& up, Unit unit, Cross cross)
{
    const V f = unit(forward);
    const V u0 = unit(up);
    const V s = unit(cross(f, u0));
    const V u = unit(cross(s, f));
    Entries<T> m{};
    for (int c = 0; c < 3; ++c) m[0][c] = s[c], m[1][c] = u[c], m[2][c] = -f[c];
    m[3][3] = T(1);
    return m;
}

}  // namespace Ky::detail
