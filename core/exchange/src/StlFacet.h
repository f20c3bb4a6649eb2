#pragma once
// What both STL forms write of one triangle, and the binary form's fixed layout.
#include <cstddef>
#include <cstdint>

#include "KyaMeshPrimitive.h"
#include "opennurbs.h"

namespace Ky::Stl {

constexpr size_t kHeaderSize = 80;
constexpr size_t kPreambleSize = kHeaderSize + 4;
constexpr size_t kRecordSize = 50;

// The meshes' arrays checked once, so that the facets can be read without further tests.
class FacetSource {
public:
    explicit FacetSource(const KyaMeshPrimitive& mesh);
    // False when a triangle names a vertex or normal that is not there.
    bool IsValid() const { return m_valid; }
    size_t TriangleCount() const { return m_triangles ? m_triangles->size() : 0; }
    // The facet normal: the stored one of the triangle (unitized when asked), the unitized sum of its corners'
    // normals, or the unitized cross product of its sides when the mesh has no normal index array.
    ON_3dVector Normal(size_t triangle, bool unitizeStored) const;
    const ON_3dPoint& Corner(size_t triangle, int corner) const
    {
        return (*m_vertices)[(*m_triangles)[triangle].index[corner]];
    }

private:
    const KyaMeshPrimitive::VertexArray* m_vertices = nullptr;
    const KyaMeshPrimitive::TriangleArray* m_triangles = nullptr;
    const KyaMeshPrimitive::NormalArray* m_normals = nullptr;
    const std::vector<size_t>* m_perTriangle = nullptr;
    const KyaMeshPrimitive::TriangleArray* m_perCorner = nullptr;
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

// Little-endian 32-bit float and integer stores of the binary records.
inline void PutFloat(unsigned char* p, double value)
{
    const float f = ToFloat(value);
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    __builtin_memcpy(&bits, &f, sizeof bits);
    p[0] = static_cast<unsigned char>(bits);
    p[1] = static_cast<unsigned char>(bits >> 8);
    p[2] = static_cast<unsigned char>(bits >> 16);
    p[3] = static_cast<unsigned char>(bits >> 24);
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
