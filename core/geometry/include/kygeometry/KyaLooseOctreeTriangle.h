#pragma once
// One triangle of a mesh as an item of a loose octree: its box, the mesh (not owned) and the triangle's index.
#include <opennurbs.h>

#include <cstddef>

namespace Ky {

class KyaMeshPrimitive;

class KyaLooseOctreeTriangle {
public:
    KyaLooseOctreeTriangle() = default;
    // std::out_of_range for a triangle or a corner outside the mesh.
    KyaLooseOctreeTriangle(KyaMeshPrimitive const* mesh, std::size_t triangle);
    void SetTriangle(KyaMeshPrimitive const* mesh, std::size_t triangle);

    ON_3dPoint CalcClosestPointOnTriangle(ON_3dPoint const& p) const;
    // The bound does not change the result.
    double DistanceTo(ON_3dPoint const& p, double bound) const;
    // (b - a) x (c - a), not unit length.
    ON_3dVector CalcNormalVector() const;

    ON_BoundingBox const& GetBoundingBox() const { return box; }
    KyaMeshPrimitive const* GetMesh() const { return mesh; }
    std::size_t GetTriangleIndex() const { return triangle; }

private:
    void SetTriangleImple();

    ON_BoundingBox box;
    KyaMeshPrimitive const* mesh = nullptr;
    std::size_t triangle = 0;
};

}  // namespace Ky
