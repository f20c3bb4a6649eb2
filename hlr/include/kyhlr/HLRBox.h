#pragma once
#include <algorithm>

#include "kyhlr/HLRVector.h"

namespace KyHLR {

// A floating-point box that grows point by point; N is the number of coordinates of Point.
template <class Point, int N>
class HLRBox {
public:
    HLRBox() = default;
    HLRBox(Point const& low, Point const& high) : m_bValid(true), m_min(low), m_max(high) {}

    void clear() { *this = HLRBox(); }
    void assign(HLRBox const& box)
    {
        m_min = box.m_min;
        m_max = box.m_max;
        m_bValid = true;
    }
    void add(Point const& p)
    {
        if (!m_bValid) {
            m_min = m_max = p;
            m_bValid = true;
            return;
        }
        m_min = combine(m_min, p, [](double a, double b) { return std::min(a, b); });
        m_max = combine(m_max, p, [](double a, double b) { return std::max(a, b); });
    }
    void add(HLRBox const& box)
    {
        if (!box.m_bValid) return;
        add(box.m_min);
        add(box.m_max);
    }

    bool isValid() const { return m_bValid; }
    Point const& min() const { return m_min; }
    Point const& max() const { return m_max; }
    double extent(int axis) const { return m_max.data()[axis] - m_min.data()[axis]; }
    double minExtent() const
    {
        double e = extent(0);
        for (int i = 1; i < N; ++i) e = std::min(e, extent(i));
        return e;
    }

private:
    template <class Op>
    static Point combine(Point const& a, Point const& b, Op op)
    {
        Point r = a;
        double c[N];
        for (int i = 0; i < N; ++i) c[i] = op(a.data()[i], b.data()[i]);
        if constexpr (N == 2)
            r = Point(c[0], c[1]);
        else
            r = Point(c[0], c[1], c[2]);
        return r;
    }

    bool m_bValid = false;
    Point m_min;
    Point m_max;
};

using HLRBox2D = HLRBox<HLRVector2D, 2>;
using HLRBox3D = HLRBox<HLRVector3D, 3>;

}  // namespace KyHLR
