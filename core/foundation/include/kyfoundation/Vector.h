#pragma once
// Single-precision vectors (Ky::vector2, vector3, vector4) and the index triple Ky::vector3i.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

class ON_3dPoint;
class ON_Color;

namespace Ky {

// The operations every float vector shares; V names its components through a table of members.
template <class V, std::size_t N>
struct VectorOps {
    static constexpr std::size_t size() { return N; }

    // Indices past the last component give the last one (vector4: every index other than 0, 1, 2 gives w).
    float& operator[](std::size_t i) { return self().*V::s_members[i < N ? i : N - 1]; }
    float operator[](std::size_t i) const { return self().*V::s_members[i < N ? i : N - 1]; }

    V& operator+=(const V& b)
    {
        for (std::size_t i = 0; i < N; ++i) (*this)[i] += b[i];
        return self();
    }
    V& operator-=(const V& b)
    {
        for (std::size_t i = 0; i < N; ++i) (*this)[i] -= b[i];
        return self();
    }
    V& operator*=(float s)
    {
        for (std::size_t i = 0; i < N; ++i) (*this)[i] *= s;
        return self();
    }
    // Not guarded against 0.
    V& operator/=(float s)
    {
        for (std::size_t i = 0; i < N; ++i) (*this)[i] /= s;
        return self();
    }
    bool isZero() const
    {
        for (std::size_t i = 0; i < N; ++i)
            if ((*this)[i] != 0.0f) return false;
        return true;
    }
    float lengthSqr() const
    {
        float s = 0.0f;
        for (std::size_t i = 0; i < N; ++i) s += (*this)[i] * (*this)[i];
        return s;
    }
    float length() const { return std::sqrt(lengthSqr()); }
    // A zero vector stays zero.
    V& normalize()
    {
        const float len = length();
        if (len > 0.0f) *this /= len;
        return self();
    }

    friend V operator+(V a, const V& b) { return a += b; }
    friend V operator-(V a, const V& b) { return a -= b; }
    friend V operator-(V a) { return a *= -1.0f; }
    friend V operator*(V a, float s) { return a *= s; }
    friend V operator*(float s, V a) { return a *= s; }
    friend V operator/(V a, float s) { return a /= s; }
    friend bool operator==(const V& a, const V& b)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    V& self() { return static_cast<V&>(*this); }
    const V& self() const { return static_cast<const V&>(*this); }
};

struct vector2 : VectorOps<vector2, 2> {
    float x = 0.0f, y = 0.0f;

    vector2() = default;
    vector2(float x_, float y_) : x(x_), y(y_) {}
    void set(float x_, float y_) { x = x_, y = y_; }
    void fprint(std::FILE* file, const char* prefix) const;

    static constexpr float vector2::*s_members[2] = {&vector2::x, &vector2::y};
};

struct vector3 : VectorOps<vector3, 3> {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    vector3() = default;
    vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit vector3(const vector2& v) : x(v.x), y(v.y) {}
    // The doubles narrowed to float.
    explicit vector3(const ON_3dPoint& p);
    void set(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }
    void fprint(std::FILE* file, const char* prefix) const;

    static constexpr float vector3::*s_members[3] = {&vector3::x, &vector3::y, &vector3::z};
};

struct vector4 : VectorOps<vector4, 4> {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    vector4() = default;
    vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit vector4(const vector2& v) : x(v.x), y(v.y) {}
    explicit vector4(const vector3& v) : x(v.x), y(v.y), z(v.z) {}
    // The colour's red, green, blue and alpha as fractions from 0 to 1.
    explicit vector4(const ON_Color& c);
    void set(float x_, float y_, float z_, float w_) { x = x_, y = y_, z = z_, w = w_; }
    void fprint(std::FILE* file, const char* prefix) const;

    static constexpr float vector4::*s_members[4] = {&vector4::x, &vector4::y, &vector4::z, &vector4::w};
};

// An index triple.
struct vector3i {
    std::uint64_t v[3] = {0, 0, 0};

    vector3i() = default;
    vector3i(std::uint64_t a, std::uint64_t b, std::uint64_t c) : v{a, b, c} {}
    std::uint64_t& operator[](std::size_t i) { return v[i]; }
    std::uint64_t operator[](std::size_t i) const { return v[i]; }
    friend bool operator==(const vector3i&, const vector3i&) = default;
};

template <class V>
concept FloatVector = requires
{
    V::s_members;
}
&&std::is_base_of_v<VectorOps<V, V::size()>, V>;

template <FloatVector V>
float DotProduct(const V& a, const V& b)
{
    float s = 0.0f;
    for (std::size_t i = 0; i < V::size(); ++i) s += a[i] * b[i];
    return s;
}

// A vector of length 0 comes back unchanged.
template <FloatVector V>
V Normalized(const V& v)
{
    const float len = v.length();
    return len > 0.0f ? v / len : v * 0.0f;
}

// True when the distance of a and b is below the tolerance.
template <FloatVector V>
bool NearlyEquals(const V& a, const V& b, float tolerance)
{
    return tolerance * tolerance > (a - b).lengthSqr();
}

vector3 CrossProduct(const vector3& a, const vector3& b);

// (x/w, y/w, z/w); w = 0 gives infinities or NaNs as the division does.
vector3 ConvertToVector3(const vector4& v);
// (x, y, z, 1).
vector4 ConvertToVector4(const vector3& v);

}  // namespace Ky
