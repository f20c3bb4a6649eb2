#pragma once
// The face records of an OBJ file and their triangles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "opennurbs.h"

namespace Ky::ObjFaces {

// Vertex, texture-coordinate and normal reference as written; 0 when absent.
struct Corner {
    std::int32_t ref[3];
};

struct Face {
    std::size_t first = 0;  // into the corner array
    std::uint32_t count = 0;
    // Vertices, texture coordinates and normals read before the face line.
    std::int32_t counts[3] = {0, 0, 0};
};

struct Triangles {
    KyaMeshPrimitive::TriangleArray vertex, uv, normal;
};

// The triangles of faces [begin, end), in parallel with a static schedule; `corners` are resolved in place.
// Points the plane triangulation adds are appended to `vertices` after the loop, in face order.
void Triangulate(const std::vector<Face>& faces, std::size_t begin, std::size_t end, std::vector<Corner>& corners,
                 std::vector<ON_3dPoint>& vertices, Triangles& out);

// The corner (0 to 3) from which a quadrilateral is fanned: the one farthest from the two sides it does not touch.
int QuadApex(const ON_3dPoint p[4]);

}  // namespace Ky::ObjFaces
