#pragma once
// What both STL forms write of one triangle, and the binary form's fixed layout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "KyaMeshPrimitive.h"
#include "opennurbs.h"

namespace Ky::Stl {

constexpr size_t kHeaderSize = 80;
constexpr size_t kPreambleSize = kHeaderSize + 4;
constexpr size_t kRecordSize = 50;

// ON_3dVector::Unitize inline: the same operations in the same order, so the same bits, without three calls into
// the library per facet. The rare vectors that are tiny, zero or not finite go to the library itself.
inline ON_3dVector Unitized(ON_3dVector v)
{
    double a = std::fabs(v.x), b = std::fabs(v.y), c = std::fabs(v.z);
    if (b >= a && b >= c)
        std::swap(a, b);
    else if (c >= a && c >= b)
        std::swap(a, c);
    if (a > ON_DBL_MIN && std::isfinite(a)) {
        b /= a;
        c /= a;
        const double d = a * std::sqrt(1.0 + b * b + c * c);
        if (std::isfinite(d) && d > ON_DBL_MIN) return ON_3dVector(v.x / d, v.y / d, v.z / d);
    }
    v.Unitize();
    return v;
}

// The meshes' arrays checked once, so that the facets can be read without further tests.
class FacetSource {
public:
    explicit FacetSource(const KyaMeshPrimitive& mesh);
    // False when a triangle names a vertex or normal that is not there.
    bool IsValid() const { return m_valid; }
    size_t TriangleCount() const { return m_triangleCount; }
    // The facet normal: the stored one of the triangle (unitized when asked), the unitized sum of its corners'
    // normals, or the unitized cross product of its sides when the mesh has no normal index array.
    ON_3dVector Normal(size_t triangle, bool unitizeStored) const
    {
        if (m_perTriangle) {
            const ON_3dVector& n = m_normals[m_perTriangle[triangle]];
            return unitizeStored ? Unitized(n) : n;
        }
        if (m_perCorner) {
            const auto& t = m_perCorner[triangle];
            const ON_3dVector& a = m_normals[t.index[0]];
            const ON_3dVector& b = m_normals[t.index[1]];
            const ON_3dVector& c = m_normals[t.index[2]];
            return Unitized(ON_3dVector(a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z));
        }
        const ON_3dPoint& p0 = Corner(triangle, 0);
        const ON_3dPoint& p1 = Corner(triangle, 1);
        const ON_3dPoint& p2 = Corner(triangle, 2);
        return Unitized(ON_CrossProduct(p1 - p0, p2 - p1));
    }
    const ON_3dPoint& Corner(size_t triangle, int corner) const
    {
        return m_vertices[m_triangles[triangle].index[corner]];
    }

private:
    // The arrays' data, read for every facet.
    const ON_3dPoint* m_vertices = nullptr;
    const KyaMeshPrimitive::TriangleIndex* m_triangles = nullptr;
    const ON_3dVector* m_normals = nullptr;
    const size_t* m_perTriangle = nullptr;
    const KyaMeshPrimitive::TriangleIndex* m_perCorner = nullptr;
    size_t m_triangleCount = 0;
    bool m_valid = true;
    // Held so that the arrays outlive the source.
    std::shared_ptr<const KyaMeshPrimitive::VertexArray> m_vertexHolder;
    std::shared_ptr<const KyaMeshPrimitive::TriangleArray> m_triangleHolder;
    std::shared_ptr<const KyaMeshPrimitive::NormalArray> m_normalHolder;
    std::shared_ptr<const KyaMeshPrimitive::IndexArray> m_indexHolder;
};

// A double as the nearest float, beyond float's range the infinity of its sign (a plain conversion would be
// undefined there).
inline float ToFloat(double value)
{
    constexpr double largest = 3.4028234663852886e38;
    if (value > largest) return __builtin_inff();
    if (value < -largest) return -__builtin_inff();
    return static_cast<float>(value);
}

// Twelve floats as the 48 bytes of a record's normal and corners (the machine is little-endian).
inline void PutFloats(unsigned char* p, const float (&values)[12])
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    __builtin_memcpy(p, values, sizeof values);
}

inline std::uint32_t GetUint32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline float GetFloat(const unsigned char* p)
{
    const std::uint32_t bits = GetUint32(p);
    float f;
    __builtin_memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace Ky::Stl
