#pragma once
// The signs of the orientation and in-circle determinants of plane points, exact for every finite input far from
// overflow and underflow. The double evaluation answers where its value clears a bound on its own rounding; the
// rest is evaluated again as a floating-point expansion (a sum of doubles that do not overlap, made with
// error-free sums and products), whose largest component carries the sign of the exact value.
#include <cmath>
#include <cstddef>
#include <limits>

#include "opennurbs.h"

namespace Ky::ExactPredicates {

namespace Detail {

inline constexpr double kUnit = 0x1p-53;
static_assert(std::numeric_limits<long double>::digits >= 64, "the second stage needs 64-bit significands");
inline constexpr long double kLongUnit = 0x1p-64L;

// a + b = s + e exactly.
inline void TwoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double bv = s - a;
    const double av = s - bv;
    e = (a - av) + (b - bv);
}

// a * b = p + e exactly (fused multiply-add rounds only once).
inline void TwoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    e = std::fma(a, b, -p);
}

// A sum of at most N non-overlapping components in increasing magnitude, zeros left out; held in place, since
// the exact evaluation runs often on near-degenerate input.
template <std::size_t N>
class Expansion {
public:
    static constexpr std::size_t kCapacity = N;

    Expansion() = default;
    // a - b exactly.
    static Expansion Difference(double a, double b)
    {
        Expansion x;
        double s, e;
        TwoSum(a, -b, s, e);
        if (e != 0.0) x.m_c[x.m_n++] = e;
        if (s != 0.0) x.m_c[x.m_n++] = s;
        return x;
    }

    // Adds b, keeping the components non-overlapping and in increasing magnitude.
    void Add(double b)
    {
        double q = b;
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_n; ++i) {
            double s, e;
            TwoSum(q, m_c[i], s, e);
            q = s;
            if (e != 0.0) m_c[out++] = e;
        }
        m_n = out;
        if (q != 0.0) m_c[m_n++] = q;
    }
    template <std::size_t M>
    void Add(Expansion<M> const& other, double sign = 1.0)
    {
        static_assert(M <= N);
        for (std::size_t i = 0; i < other.Size(); ++i) Add(sign * other[i]);
    }
    template <std::size_t M>
    Expansion<2 * N * M> Times(Expansion<M> const& other) const
    {
        Expansion<2 * N * M> r;
        for (std::size_t i = 0; i < m_n; ++i)
            for (std::size_t j = 0; j < other.Size(); ++j) {
                double p, e;
                TwoProduct(m_c[i], other[j], p, e);
                r.Add(e);
                r.Add(p);
            }
        return r;
    }
    std::size_t Size() const { return m_n; }
    double operator[](std::size_t i) const { return m_c[i]; }
    int Sign() const { return m_n == 0 ? 0 : m_c[m_n - 1] > 0.0 ? 1 : -1; }

private:
    double m_c[N];
    std::size_t m_n = 0;
};

using Pair = Expansion<2>;

inline Expansion<16> Cross(Pair const& x0, Pair const& y0, Pair const& x1, Pair const& y1)
{
    Expansion<16> r;
    r.Add(x0.Times(y1));
    r.Add(y0.Times(x1), -1.0);
    return r;
}

[[gnu::noinline]] inline int OrientExact(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c)
{
    return Cross(Pair::Difference(a.x, c.x), Pair::Difference(a.y, c.y), Pair::Difference(b.x, c.x),
                 Pair::Difference(b.y, c.y))
        .Sign();
}

[[gnu::noinline]] inline int InCircleExact(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c,
                                           ON_2dPoint const& d)
{
    const Pair ax = Pair::Difference(a.x, d.x), ay = Pair::Difference(a.y, d.y);
    const Pair bx = Pair::Difference(b.x, d.x), by = Pair::Difference(b.y, d.y);
    const Pair cx = Pair::Difference(c.x, d.x), cy = Pair::Difference(c.y, d.y);
    auto lift = [](Pair const& x, Pair const& y) {
        Expansion<16> l;
        l.Add(x.Times(x));
        l.Add(y.Times(y));
        return l;
    };
    Expansion<1536> det;
    det.Add(lift(ax, ay).Times(Cross(bx, by, cx, cy)));
    det.Add(lift(bx, by).Times(Cross(cx, cy, ax, ay)));
    det.Add(lift(cx, cy).Times(Cross(ax, ay, bx, by)));
    return det.Sign();
}

}  // namespace Detail

// 1 when a, b, c turn counter-clockwise, -1 clockwise, 0 on one line.
inline int Orientation(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c)
{
    const double l = (a.x - c.x) * (b.y - c.y);
    const double r = (a.y - c.y) * (b.x - c.x);
    const double det = l - r;
    // Each difference and product rounds once, the subtraction once more: below 4 units of the magnitudes.
    const double bound = 4.0 * Detail::kUnit * (std::fabs(l) + std::fabs(r));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    if (!std::isfinite(det)) return 0;
    return Detail::OrientExact(a, b, c);
}

namespace Detail {

// The in-circle sign evaluated in T with the unit of rounding unit, or 2 where the value does not clear the bound
// on its rounding (differences, squares, products and the sums over them: fewer than 12 roundings along any term).
template <class T>
int InCircleFiltered(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c, ON_2dPoint const& d, T unit)
{
    const T ax = T(a.x) - d.x, ay = T(a.y) - d.y;
    const T bx = T(b.x) - d.x, by = T(b.y) - d.y;
    const T cx = T(c.x) - d.x, cy = T(c.y) - d.y;
    const T bc1 = bx * cy, bc2 = by * cx;
    const T ca1 = cx * ay, ca2 = cy * ax;
    const T ab1 = ax * by, ab2 = ay * bx;
    const T la = ax * ax + ay * ay, lb = bx * bx + by * by, lc = cx * cx + cy * cy;
    const T det = la * (bc1 - bc2) + lb * (ca1 - ca2) + lc * (ab1 - ab2);
    const T permanent = la * (std::fabs(bc1) + std::fabs(bc2)) + lb * (std::fabs(ca1) + std::fabs(ca2)) +
                        lc * (std::fabs(ab1) + std::fabs(ab2));
    const T bound = T(12) * unit * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return std::isfinite(det) ? 2 : 0;
}

}  // namespace Detail

// For a, b, c counter-clockwise: 1 when d lies inside their circle, -1 outside, 0 on it (the sign turns with the
// orientation). In doubles first, then with 64-bit significands, then exactly.
inline int InCircle(ON_2dPoint const& a, ON_2dPoint const& b, ON_2dPoint const& c, ON_2dPoint const& d)
{
    if (const int sign = Detail::InCircleFiltered(a, b, c, d, Detail::kUnit); sign != 2) return sign;
    if (const int sign = Detail::InCircleFiltered(a, b, c, d, Detail::kLongUnit); sign != 2) return sign;
    return Detail::InCircleExact(a, b, c, d);
}

}  // namespace Ky::ExactPredicates
