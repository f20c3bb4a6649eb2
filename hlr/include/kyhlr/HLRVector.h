#pragma once
#include <cmath>

namespace KyHLR {

template <int N>
class HLRSquareMatrix;

// The operations that the 2D and 4D vectors share; components are summed in index order.
template <class Derived, int N>
class HLRVectorBase {
public:
    bool operator==(Derived const& v) const
    {
        for (int i = 0; i < N; ++i)
            if (!(m_c[i] == v.m_c[i])) return false;
        return true;
    }
    Derived operator+(Derived const& v) const { return Derived(self()) += v; }
    Derived operator-(Derived const& v) const { return Derived(self()) -= v; }
    Derived& operator+=(Derived const& v)
    {
        for (int i = 0; i < N; ++i) m_c[i] += v.m_c[i];
        return self();
    }
    Derived& operator-=(Derived const& v)
    {
        for (int i = 0; i < N; ++i) m_c[i] -= v.m_c[i];
        return self();
    }
    Derived operator*(double s) const { return Derived(self()) *= s; }
    Derived operator/(double s) const { return Derived(self()) /= s; }
    Derived& operator*=(double s)
    {
        for (int i = 0; i < N; ++i) m_c[i] *= s;
        return self();
    }
    Derived& operator/=(double s)
    {
        for (int i = 0; i < N; ++i) m_c[i] /= s;
        return self();
    }
    double operator%(Derived const& v) const
    {
        double sum = 0.0;
        for (int i = 0; i < N; ++i) sum += m_c[i] * v.m_c[i];
        return sum;
    }
    double length() const { return std::sqrt(*this % self()); }
    double distanceSquaredTo(Derived const& v) const
    {
        Derived const d = self() - v;
        return d % d;  // NOLINT(misc-redundant-expression): the dot product of d with itself
    }
    double distanceTo(Derived const& v) const { return std::sqrt(distanceSquaredTo(v)); }

    // M·v with v as a column.
    Derived operator*(HLRSquareMatrix<N> const& m) const { return Derived(self()) *= m; }
    Derived& operator*=(HLRSquareMatrix<N> const& m)
    {
        double r[N];
        for (int i = 0; i < N; ++i) {
            double sum = 0.0;
            for (int j = 0; j < N; ++j) sum += m.element(i, j) * m_c[j];
            r[i] = sum;
        }
        for (int i = 0; i < N; ++i) m_c[i] = r[i];
        return self();
    }

    double const* data() const { return m_c; }

protected:
    HLRVectorBase() = default;
    Derived& self() { return static_cast<Derived&>(*this); }
    Derived const& self() const { return static_cast<Derived const&>(*this); }

    double m_c[N] = {};
};

class HLRVector2D : public HLRVectorBase<HLRVector2D, 2> {
public:
    HLRVector2D() = default;
    HLRVector2D(double x, double y) { m_c[0] = x, m_c[1] = y; }
    explicit HLRVector2D(double const* v) { m_c[0] = v[0], m_c[1] = v[1]; }
    double const& x() const { return m_c[0]; }
    double const& y() const { return m_c[1]; }
    void x(double v) { m_c[0] = v; }
    void y(double v) { m_c[1] = v; }
    HLRVector2D& normalize() { return *this /= length(); }
};

class HLRVector4D : public HLRVectorBase<HLRVector4D, 4> {
public:
    HLRVector4D() = default;
    HLRVector4D(double x, double y, double z, double w) { m_c[0] = x, m_c[1] = y, m_c[2] = z, m_c[3] = w; }
    explicit HLRVector4D(double const* v) { m_c[0] = v[0], m_c[1] = v[1], m_c[2] = v[2], m_c[3] = v[3]; }
    double const& x() const { return m_c[0]; }
    double const& y() const { return m_c[1]; }
    double const& z() const { return m_c[2]; }
    double const& w() const { return m_c[3]; }
    void x(double v) { m_c[0] = v; }
    void y(double v) { m_c[1] = v; }
    void z(double v) { m_c[2] = v; }
    void w(double v) { m_c[3] = v; }
};

// A 3D point of view or model coordinates; only construction and component access are needed.
class HLRVector3D {
public:
    HLRVector3D() = default;
    HLRVector3D(double x, double y, double z) : m_c{x, y, z} {}
    double const& x() const { return m_c[0]; }
    double const& y() const { return m_c[1]; }
    double const& z() const { return m_c[2]; }
    void x(double v) { m_c[0] = v; }
    void y(double v) { m_c[1] = v; }
    void z(double v) { m_c[2] = v; }
    double const* data() const { return m_c; }

private:
    double m_c[3] = {};
};

}  // namespace KyHLR
