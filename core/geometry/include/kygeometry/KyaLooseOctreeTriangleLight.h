#pragma once
// Light triangle items of a loose octree: a 32-bit triangle index and the triangle's box. The mesh is not held
// by the items: a tree keeps the arrays of the mesh it was built over, and the process-wide mesh of SetMesh
// serves callers that ask an item directly.
#include <opennurbs.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "KyaMeshPrimitive.h"
#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

class KyaLooseOctreeTriangleLightBase {
public:
    // The arrays that items resolve their triangles through.
    struct MeshArrays {
        KyaMeshPrimitive const* mesh = nullptr;
        std::shared_ptr<std::vector<ON_3dPoint> const> vertices;
        std::shared_ptr<std::vector<KyaMeshPrimitive::TriangleIndex> const> triangles;

        static MeshArrays Of(KyaMeshPrimitive const* mesh);
    };
    using Source = MeshArrays;
    // The arrays of the process-wide mesh.
    static Source CurrentSource() { return MeshArrays::Of(GetMesh()); }

    KyaLooseOctreeTriangleLightBase() = default;
    explicit KyaLooseOctreeTriangleLightBase(std::size_t triangle) { SetTriangleIndexImple(triangle); }

    static void SetMesh(KyaMeshPrimitive const* mesh);
    static KyaMeshPrimitive const* GetMesh();

    std::size_t GetTriangleIndex() const { return m_triangle; }

    // The triangle point nearest to p; std::out_of_range for a triangle outside the mesh.
    ON_3dPoint CalcClosestPointOnTriangle(ON_3dPoint const& p) const;
    ON_3dPoint CalcClosestPointOnTriangle(MeshArrays const& mesh, ON_3dPoint const& p) const;
    // The bound does not change the result.
    double DistanceTo(ON_3dPoint const& p, double bound) const;
    double DistanceTo(MeshArrays const& mesh, ON_3dPoint const& p, double bound) const;

    // The triangle's corners, their indices and its own index, kept by a tree beside its boxes; the same
    // distances as DistanceTo. The corners' copies spare a search a dependent fetch of each vertex.
    struct Packed {
        ON_3dPoint point[3];
        std::uint32_t corner[3];
        std::uint32_t triangle;
    };
    Packed Pack(MeshArrays const& mesh) const;
    // The points whose hull is the item, for the bounds a tree keeps beside its boxes.
    std::array<ON_3dPoint, 3> Corners(MeshArrays const& mesh) const;
    static double PackedDistance(MeshArrays const&, Packed const& triangle, ON_3dPoint const& p)
    {
        return KyaDistanceToTriangle(p, triangle.point[0], triangle.point[1], triangle.point[2]);
    }

protected:
    void SetTriangleIndexImple(std::size_t triangle) { m_triangle = static_cast<std::uint32_t>(triangle); }
    // The triangle's box; std::out_of_range for a triangle or a corner outside the mesh.
    ON_BoundingBox GetBoundingBoxImple() const;
    ON_BoundingBox GetBoundingBoxImple(MeshArrays const& mesh) const;

private:
    std::uint32_t m_triangle = 0;
};

template <class T>
class KyaLooseOctreeTriangleLight : public KyaLooseOctreeTriangleLightBase {
public:
    KyaLooseOctreeTriangleLight() = default;
    // Index and box of a triangle of the mesh.
    KyaLooseOctreeTriangleLight(MeshArrays const& mesh, std::size_t triangle) { SetTriangle(mesh, triangle); }

    void SetTriangle(MeshArrays const& mesh, std::size_t triangle)
    {
        SetTriangleIndexImple(triangle);
        box = GetBoundingBoxImple(mesh);
    }
    // The same through the process-wide mesh.
    void SetTriangle(std::size_t triangle)
    {
        SetTriangleIndexImple(triangle);
        box = GetBoundingBoxImple();
    }
    ON_BoundingBox const& GetBoundingBox() const { return box; }

    ON_BoundingBox box;
};

}  // namespace Ky
