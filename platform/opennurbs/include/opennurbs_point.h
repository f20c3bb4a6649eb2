#pragma once
// Points and vectors in double and float precision.
#include "opennurbs_defines.h"

class ON_Xform;
class ON_2dPoint;
class ON_3dPoint;
class ON_4dPoint;
class ON_2dVector;
class ON_3dVector;
class ON_2fPoint;
class ON_3fPoint;
class ON_2fVector;
class ON_3fVector;

// Coordinate-wise behaviour common to every point and vector type; D stores N contiguous T named x, y[, z[, w]].
template <class D, class T, int N>
class ON_Tuple {
public:
    static constexpr int dimension = N;

    T& operator[](int i) { return Coord()[Index(i)]; }
    const T& operator[](int i) const { return Coord()[Index(i)]; }
    operator T*() { return Coord(); }
    operator const T*() const { return Coord(); }

    D& operator*=(T s)
    {
        return Each([s](T& c) { c *= s; });
    }
    D& operator/=(T s)
    {
        const T r = T(1) / s;
        return Each([r](T& c) { c *= r; });
    }
    D operator*(T s) const { return D(Self()) *= s; }
    D operator/(T s) const { return D(Self()) /= s; }
    D operator-() const
    {
        return Combined(Self(), Self(), [](T a, T) { return -a; });
    }
    D operator+() const { return Self(); }

    // Exact equality; any NaN makes the points unequal.
    bool operator==(const D& p) const
    {
        return Cmp(p, [](T a, T b) { return a == b; });
    }
    bool operator!=(const D& p) const { return !(*this == p); }
    // Dictionary order: x, then y, then z.
    bool operator<(const D& p) const { return Lex(p) < 0; }
    bool operator<=(const D& p) const { return Lex(p) <= 0; }
    bool operator>(const D& p) const { return Lex(p) > 0; }
    bool operator>=(const D& p) const { return Lex(p) >= 0; }
    static int Compare(const D& a, const D& b)
    {
        for (int i = 0; i < N; ++i)
            if (const int rc = ON_CompareDouble(a.Coord()[i], b.Coord()[i])) return rc;
        return 0;
    }

    bool IsValid() const
    {
        return All([](T c) { return ON_IS_VALID(double(c)); });
    }
    bool IsUnset() const
    {
        return !All([](T c) { return double(c) != ON_UNSET_VALUE; });
    }
    bool IsZero() const
    {
        return All([](T c) { return c == T(0); });
    }
    bool IsNotZero() const
    {
        return !IsZero() &&
               All([](T c) { return double(c) != ON_UNSET_VALUE && double(c) != ON_UNSET_POSITIVE_VALUE; });
    }
    // Vectors: not all zero and every coordinate inside the valid range (so no NaN either).
    bool IsNotZeroVector() const { return !IsZero() && IsValid(); }
    bool IsTiny(double tiny_tol = ON_ZERO_TOLERANCE) const
    {
        return All([tiny_tol](T c) { return std::fabs(double(c)) <= tiny_tol; });
    }
    double MaximumCoordinate() const
    {
        double m = 0.0;
        for (int i = 0; i < N; ++i) m = std::fmax(m, std::fabs(double(Coord()[i])));
        return m;
    }
    int MaximumCoordinateIndex() const
    {
        int k = 0;
        for (int i = 1; i < N; ++i)
            if (std::fabs(double(Coord()[i])) > std::fabs(double(Coord()[k]))) k = i;
        return k;
    }
    double MinimumCoordinate() const
    {
        double m = std::fabs(double(Coord()[0]));
        for (int i = 1; i < N; ++i) m = std::fmin(m, std::fabs(double(Coord()[i])));
        return m;
    }
    void Zero()
    {
        Each([](T& c) { c = T(0); });
    }
    double LengthSquared() const
    {
        double s = 0.0;
        for (int i = 0; i < N; ++i) s += double(Coord()[i]) * double(Coord()[i]);
        return s;
    }

protected:
    static int Index(int i) { return i <= 0 ? 0 : (i >= N ? N - 1 : i); }
    T* Coord() { return &static_cast<D*>(this)->x; }
    const T* Coord() const { return &static_cast<const D*>(this)->x; }
    const D& Self() const { return static_cast<const D&>(*this); }
    template <class F>
    D& Each(F f)
    {
        for (int i = 0; i < N; ++i) f(Coord()[i]);
        return static_cast<D&>(*this);
    }
    template <class F>
    bool All(F f) const
    {
        for (int i = 0; i < N; ++i)
            if (!f(Coord()[i])) return false;
        return true;
    }
    template <class F>
    bool Cmp(const D& p, F f) const
    {
        for (int i = 0; i < N; ++i)
            if (!f(Coord()[i], p.Coord()[i])) return false;
        return true;
    }
    int Lex(const D& p) const
    {
        for (int i = 0; i < N; ++i) {
            if (Coord()[i] < p.Coord()[i]) return -1;
            if (!(Coord()[i] == p.Coord()[i])) return 1;
        }
        return 0;
    }

public:
    // Coordinate-wise combination of two tuples of the same dimension into an R.
    template <class R = D, class A, class B, class F>
    static R Combined(const A& a, const B& b, F f)
    {
        R r;
        const auto* pa = &a.x;
        const auto* pb = &b.x;
        auto* pr = &r.x;
        for (int i = 0; i < N; ++i) pr[i] = f(pa[i], pb[i]);
        return r;
    }
};

template <class D, class T, int N>
D operator*(double s, const ON_Tuple<D, T, N>& p)
{
    return p * T(s);
}

class ON_2dPoint : public ON_Tuple<ON_2dPoint, double, 2> {
public:
    double x, y;
    ON_2dPoint() = default;
    constexpr ON_2dPoint(double xx, double yy) : x(xx), y(yy) {}
    explicit ON_2dPoint(const double* p) : x(p ? p[0] : 0.0), y(p ? p[1] : 0.0) {}
    explicit ON_2dPoint(const ON_3dPoint& p);
    explicit ON_2dPoint(const ON_4dPoint& p);
    ON_2dPoint(const ON_2fPoint& p);
    explicit ON_2dPoint(const ON_2dVector& v);
    static const ON_2dPoint Origin;
    static const ON_2dPoint UnsetPoint;
    static const ON_2dPoint NanPoint;
    void Set(double xx, double yy) { x = xx, y = yy; }
    double DistanceTo(const ON_2dPoint& p) const { return ON_Length2d(p.x - x, p.y - y); }
    void Transform(const ON_Xform& xform);
    void Rotate(double angle, const ON_2dPoint& center);
    void Rotate(double sin_angle, double cos_angle, const ON_2dPoint& center);
    ON_2dPoint& operator+=(const ON_2dVector& v);
    ON_2dPoint& operator-=(const ON_2dVector& v);
    ON_2dPoint& operator+=(const ON_2dPoint& p);
    ON_2dPoint operator+(const ON_2dPoint& p) const;
    ON_2dPoint operator+(const ON_2dVector& v) const;
    ON_2dVector operator-(const ON_2dPoint& p) const;
    ON_2dPoint operator-(const ON_2dVector& v) const;
    double operator*(const ON_2dPoint& p) const { return x * p.x + y * p.y; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_2dVector : public ON_Tuple<ON_2dVector, double, 2> {
public:
    double x, y;
    ON_2dVector() = default;
    constexpr ON_2dVector(double xx, double yy) : x(xx), y(yy) {}
    explicit ON_2dVector(const double* v) : x(v ? v[0] : 0.0), y(v ? v[1] : 0.0) {}
    explicit ON_2dVector(const ON_2dPoint& p) : x(p.x), y(p.y) {}
    explicit ON_2dVector(const ON_3dVector& v);
    ON_2dVector(const ON_2fVector& v);
    static const ON_2dVector ZeroVector;
    static const ON_2dVector XAxis;
    static const ON_2dVector YAxis;
    static const ON_2dVector UnsetVector;
    bool IsNotZero() const { return IsNotZeroVector(); }
    void Set(double xx, double yy) { x = xx, y = yy; }
    double Length() const { return ON_Length2d(x, y); }
    bool Unitize();
    ON_2dVector UnitVector() const;
    bool IsUnitVector() const;
    bool PerpendicularTo(const ON_2dVector& v);
    bool PerpendicularTo(const ON_2dPoint& p0, const ON_2dPoint& p1);
    int IsParallelTo(const ON_2dVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    bool IsPerpendicularTo(const ON_2dVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    void Transform(const ON_Xform& xform);
    void Rotate(double angle);
    void Rotate(double sin_angle, double cos_angle);
    void Reverse() { x = -x, y = -y; }
    ON_2dVector& operator+=(const ON_2dVector& v);
    ON_2dVector& operator-=(const ON_2dVector& v);
    ON_2dVector operator+(const ON_2dVector& v) const;
    ON_2dVector operator-(const ON_2dVector& v) const;
    ON_2dPoint operator+(const ON_2dPoint& p) const;
    double operator*(const ON_2dVector& v) const { return x * v.x + y * v.y; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_3dPoint : public ON_Tuple<ON_3dPoint, double, 3> {
public:
    double x, y, z;
    ON_3dPoint() = default;
    constexpr ON_3dPoint(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    explicit ON_3dPoint(const double* p) : x(p ? p[0] : 0.0), y(p ? p[1] : 0.0), z(p ? p[2] : 0.0) {}
    explicit ON_3dPoint(const float* p);
    ON_3dPoint(const ON_2dPoint& p) : x(p.x), y(p.y), z(0.0) {}
    ON_3dPoint(const ON_2fPoint& p);
    ON_3dPoint(const ON_3fPoint& p);
    ON_3dPoint(const ON_4dPoint& p);
    explicit ON_3dPoint(const ON_3dVector& v);
    explicit ON_3dPoint(const ON_2dVector& v) : x(v.x), y(v.y), z(0.0) {}
    explicit ON_3dPoint(const ON_3fVector& v);
    static const ON_3dPoint Origin;
    static const ON_3dPoint UnsetPoint;
    static const ON_3dPoint NanPoint;
    void Set(double xx, double yy, double zz) { x = xx, y = yy, z = zz; }
    double DistanceTo(const ON_3dPoint& p) const { return ON_Length3d(p.x - x, p.y - y, p.z - z); }
    double Fuzz(double absolute_tolerance = ON_ZERO_TOLERANCE) const;
    void Transform(const ON_Xform& xform);
    void Rotate(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    void Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    ON_3dPoint& operator+=(const ON_3dVector& v);
    ON_3dPoint& operator-=(const ON_3dVector& v);
    ON_3dPoint& operator+=(const ON_3dPoint& p);
    ON_3dPoint& operator-=(const ON_3dPoint& p);
    ON_3dPoint operator+(const ON_3dPoint& p) const;
    ON_3dPoint operator+(const ON_3dVector& v) const;
    ON_3dVector operator-(const ON_3dPoint& p) const;
    ON_3dPoint operator-(const ON_3dVector& v) const;
    ON_3dPoint operator+(const ON_2dPoint& p) const { return *this + ON_3dPoint(p); }
    ON_3dVector operator-(const ON_2dPoint& p) const;
    double operator*(const ON_3dPoint& p) const { return x * p.x + y * p.y + z * p.z; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_3dVector : public ON_Tuple<ON_3dVector, double, 3> {
public:
    double x, y, z;
    ON_3dVector() = default;
    constexpr ON_3dVector(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    explicit ON_3dVector(const double* v) : x(v ? v[0] : 0.0), y(v ? v[1] : 0.0), z(v ? v[2] : 0.0) {}
    ON_3dVector(const ON_2dVector& v) : x(v.x), y(v.y), z(0.0) {}
    ON_3dVector(const ON_3fVector& v);
    explicit ON_3dVector(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z) {}
    explicit ON_3dVector(const ON_2dPoint& p) : x(p.x), y(p.y), z(0.0) {}
    explicit ON_3dVector(const ON_3fPoint& p);
    static const ON_3dVector ZeroVector;
    static const ON_3dVector XAxis;
    static const ON_3dVector YAxis;
    static const ON_3dVector ZAxis;
    static const ON_3dVector UnsetVector;
    static const ON_3dVector NanVector;
    bool IsNotZero() const { return IsNotZeroVector(); }
    void Set(double xx, double yy, double zz) { x = xx, y = yy, z = zz; }
    double Length() const { return ON_Length3d(x, y, z); }
    double Fuzz(double absolute_tolerance = ON_ZERO_TOLERANCE) const;
    bool Unitize();
    double LengthAndUnitize();
    ON_3dVector UnitVector() const;
    // The world axis of index 0, 1 or 2; the zero vector for any other index.
    static const ON_3dVector& UnitVector(int index);
    bool IsUnitVector() const;
    bool PerpendicularTo(const ON_3dVector& v);
    bool PerpendicularTo(const ON_3dPoint& p0, const ON_3dPoint& p1, const ON_3dPoint& p2);
    int IsParallelTo(const ON_3dVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    bool IsPerpendicularTo(const ON_3dVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    void Transform(const ON_Xform& xform);
    void Rotate(double angle, const ON_3dVector& axis);
    void Rotate(double sin_angle, double cos_angle, const ON_3dVector& axis);
    void Reverse() { x = -x, y = -y, z = -z; }
    ON_3dVector& operator+=(const ON_3dVector& v);
    ON_3dVector& operator-=(const ON_3dVector& v);
    ON_3dVector operator+(const ON_3dVector& v) const;
    ON_3dVector operator-(const ON_3dVector& v) const;
    ON_3dPoint operator+(const ON_3dPoint& p) const;
    ON_3dPoint operator-(const ON_3dPoint& p) const;
    double operator*(const ON_3dVector& v) const { return x * v.x + y * v.y + z * v.z; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

// Homogeneous point: (x,y,z,w) stands for (x/w, y/w, z/w).
class ON_4dPoint : public ON_Tuple<ON_4dPoint, double, 4> {
public:
    double x, y, z, w;
    ON_4dPoint() = default;
    constexpr ON_4dPoint(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
    explicit ON_4dPoint(const double* p);
    ON_4dPoint(const ON_2dPoint& p) : x(p.x), y(p.y), z(0.0), w(1.0) {}
    ON_4dPoint(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z), w(1.0) {}
    ON_4dPoint(const ON_3dVector& v) : x(v.x), y(v.y), z(v.z), w(0.0) {}
    static const ON_4dPoint Zero;
    static const ON_4dPoint UnsetPoint;
    void Set(double xx, double yy, double zz, double ww) { x = xx, y = yy, z = zz, w = ww; }
    bool Normalize();
    void Transform(const ON_Xform& xform);
    ON_4dPoint& operator+=(const ON_4dPoint& p);
    ON_4dPoint& operator-=(const ON_4dPoint& p);
    ON_4dPoint operator+(const ON_4dPoint& p) const;
    ON_4dPoint operator-(const ON_4dPoint& p) const;
    double operator*(const ON_4dPoint& p) const { return x * p.x + y * p.y + z * p.z + w * p.w; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_2fPoint : public ON_Tuple<ON_2fPoint, float, 2> {
public:
    float x, y;
    ON_2fPoint() = default;
    ON_2fPoint(float xx, float yy) : x(xx), y(yy) {}
    explicit ON_2fPoint(const ON_2dPoint& p) : x(float(p.x)), y(float(p.y)) {}
    void Set(float xx, float yy) { x = xx, y = yy; }
    double DistanceTo(const ON_2fPoint& p) const { return ON_Length2d(double(p.x - x), double(p.y - y)); }
    void Transform(const ON_Xform& xform);
    ON_2fPoint operator+(const ON_2fPoint& p) const;
    ON_2fPoint operator+(const ON_2fVector& v) const;
    ON_2fVector operator-(const ON_2fPoint& p) const;
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_2fVector : public ON_Tuple<ON_2fVector, float, 2> {
public:
    float x, y;
    ON_2fVector() = default;
    ON_2fVector(float xx, float yy) : x(xx), y(yy) {}
    explicit ON_2fVector(const ON_2dVector& v) : x(float(v.x)), y(float(v.y)) {}
    void Set(float xx, float yy) { x = xx, y = yy; }
    double Length() const { return ON_Length2d(x, y); }
    bool Unitize();
    ON_2fVector operator+(const ON_2fVector& v) const;
    ON_2fVector operator-(const ON_2fVector& v) const;
    double operator*(const ON_2fVector& v) const { return double(x) * v.x + double(y) * v.y; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_3fPoint : public ON_Tuple<ON_3fPoint, float, 3> {
public:
    float x, y, z;
    ON_3fPoint() = default;
    constexpr ON_3fPoint(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    explicit ON_3fPoint(const float* p) : x(p ? p[0] : 0.f), y(p ? p[1] : 0.f), z(p ? p[2] : 0.f) {}
    explicit ON_3fPoint(const ON_3dPoint& p) : x(float(p.x)), y(float(p.y)), z(float(p.z)) {}
    explicit ON_3fPoint(const ON_3fVector& v);
    static const ON_3fPoint Origin;
    void Set(float xx, float yy, float zz) { x = xx, y = yy, z = zz; }
    double DistanceTo(const ON_3fPoint& p) const
    {
        return ON_Length3d(double(p.x - x), double(p.y - y), double(p.z - z));
    }
    void Transform(const ON_Xform& xform);
    void Rotate(double angle, const ON_3fVector& axis, const ON_3fPoint& center);
    void Rotate(double sin_angle, double cos_angle, const ON_3fVector& axis, const ON_3fPoint& center);
    ON_3fPoint& operator+=(const ON_3fVector& v);
    ON_3fPoint& operator-=(const ON_3fVector& v);
    ON_3fPoint operator+(const ON_3fPoint& p) const;
    ON_3fPoint operator+(const ON_3fVector& v) const;
    ON_3fVector operator-(const ON_3fPoint& p) const;
    ON_3fPoint operator-(const ON_3fVector& v) const;
    ON_3dPoint operator+(const ON_3dVector& v) const;
    ON_3dVector operator-(const ON_3dPoint& p) const;
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

class ON_3fVector : public ON_Tuple<ON_3fVector, float, 3> {
public:
    float x, y, z;
    ON_3fVector() = default;
    constexpr ON_3fVector(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    explicit ON_3fVector(const float* v) : x(v ? v[0] : 0.f), y(v ? v[1] : 0.f), z(v ? v[2] : 0.f) {}
    explicit ON_3fVector(const ON_3dVector& v) : x(float(v.x)), y(float(v.y)), z(float(v.z)) {}
    explicit ON_3fVector(const ON_3fPoint& p) : x(p.x), y(p.y), z(p.z) {}
    static const ON_3fVector ZeroVector;
    static const ON_3fVector XAxis;
    static const ON_3fVector YAxis;
    static const ON_3fVector ZAxis;
    void Set(float xx, float yy, float zz) { x = xx, y = yy, z = zz; }
    double Length() const { return ON_Length3d(x, y, z); }
    bool Unitize();
    ON_3fVector UnitVector() const;
    bool IsUnitVector() const;
    // Keeps the vector unchanged and only answers the perpendicularity test, as openNURBS does.
    bool PerpendicularTo(const ON_3fVector& v) const;
    bool IsPerpendicularTo(const ON_3fVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    int IsParallelTo(const ON_3fVector& v, double angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE) const;
    void Transform(const ON_Xform& xform);
    void Rotate(double angle, const ON_3fVector& axis);
    void Rotate(double sin_angle, double cos_angle, const ON_3fVector& axis);
    void Reverse() { x = -x, y = -y, z = -z; }
    ON_3fVector& operator+=(const ON_3fVector& v);
    ON_3fVector& operator-=(const ON_3fVector& v);
    ON_3fVector operator+(const ON_3fVector& v) const;
    ON_3fVector operator-(const ON_3fVector& v) const;
    double operator*(const ON_3fVector& v) const { return double(x) * v.x + double(y) * v.y + double(z) * v.z; }
    using ON_Tuple::operator*;
    using ON_Tuple::operator-;
};

extern const ON_3dPoint ON_origin;
extern const ON_3dPoint ON_UNSET_POINT;
extern const ON_3dVector ON_UNSET_VECTOR;
extern const ON_3dVector ON_xaxis;
extern const ON_3dVector ON_yaxis;
extern const ON_3dVector ON_zaxis;

double ON_DotProduct(const ON_2dVector& a, const ON_2dVector& b);
double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b);
double ON_DotProduct(const ON_3dVector& a, const ON_3fVector& b);
double ON_DotProduct(const ON_3fVector& a, const ON_3dVector& b);
float ON_DotProduct(const ON_3fVector& a, const ON_3fVector& b);
ON_3dVector ON_CrossProduct(const ON_2dVector& a, const ON_2dVector& b);
ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b);
ON_3dVector ON_CrossProduct(const double* a, const double* b);
ON_3fVector ON_CrossProduct(const ON_3fVector& a, const ON_3fVector& b);
double ON_TripleProduct(const ON_3dVector& a, const ON_3dVector& b, const ON_3dVector& c);
