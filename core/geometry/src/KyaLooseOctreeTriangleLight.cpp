/*
 * Answers box, closest-point and distance queries for a triangle known by its index alone, with
 * the mesh arrays supplied from outside. Each query exists in a form that takes the arrays and in
 * one that fetches them through CurrentSource. Corner reads pass through one index check first.
 * Pack copies the corners out, so that a distance can be computed from the copy without going back
 * through the index list.
 */
#include "kygeometry/KyaLooseOctreeTriangleLight.h"

#include <stdexcept>

#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

namespace {

// One pointer for the whole process: a later SetMesh replaces it for everyone who reads it. The
// store is atomic but takes no ownership, so the mesh must outlive its use here.
std::atomic<KyaMeshPrimitive const*> processMesh{nullptr};

[[noreturn]] void BadSubscript()
{
    throw std::out_of_range("invalid vector subscript");
}

KyaMeshPrimitive::TriangleIndex const& TriangleOf(KyaLooseOctreeTriangleLightBase::MeshArrays const& mesh,
                                                  std::size_t triangle)
{
    if (!mesh.triangles || triangle >= mesh.triangles->size()) BadSubscript();
    auto const& t = (*mesh.triangles)[triangle];
    // Missing vertices count as zero, so every corner then fails the test below. That lets callers
    // dereference mesh.vertices without a null check of their own.
    const std::size_t count = mesh.vertices ? mesh.vertices->size() : 0;
    for (std::size_t c : t.index)
        if (c >= count) BadSubscript();
    return t;
}

}  // namespace

KyaLooseOctreeTriangleLightBase::MeshArrays KyaLooseOctreeTriangleLightBase::MeshArrays::Of(
    KyaMeshPrimitive const* mesh)
{
    // A null mesh is accepted here and leaves both arrays unset by this function; the failure
    // comes later, when a triangle is looked up.
    MeshArrays arrays;
    arrays.mesh = mesh;
    if (mesh) {
        arrays.vertices = mesh->GetVertexArray();
        arrays.triangles = mesh->GetVertexIndexArray();
    }
    return arrays;
}

void KyaLooseOctreeTriangleLightBase::SetMesh(KyaMeshPrimitive const* mesh)
{
    processMesh.store(mesh);
}

KyaMeshPrimitive const* KyaLooseOctreeTriangleLightBase::GetMesh()
{
    return processMesh.load();
}

ON_BoundingBox KyaLooseOctreeTriangleLightBase::GetBoundingBoxImple() const
{
    return GetBoundingBoxImple(CurrentSource());
}

ON_BoundingBox KyaLooseOctreeTriangleLightBase::GetBoundingBoxImple(MeshArrays const& mesh) const
{
    auto const& t = TriangleOf(mesh, m_triangle);
    auto const& v = *mesh.vertices;
    ON_BoundingBox box;
    box.Set(v[t.index[0]], false);
    box.Set(v[t.index[1]], true);
    box.Set(v[t.index[2]], true);
    return box;
}

ON_3dPoint KyaLooseOctreeTriangleLightBase::CalcClosestPointOnTriangle(ON_3dPoint const& p) const
{
    return CalcClosestPointOnTriangle(CurrentSource(), p);
}

ON_3dPoint KyaLooseOctreeTriangleLightBase::CalcClosestPointOnTriangle(MeshArrays const& mesh,
                                                                       ON_3dPoint const& p) const
{
    auto const& t = TriangleOf(mesh, m_triangle);
    auto const& v = *mesh.vertices;
    return KyaClosestPointOnTriangle(p, v[t.index[0]], v[t.index[1]], v[t.index[2]], nullptr, nullptr);
}

double KyaLooseOctreeTriangleLightBase::DistanceTo(ON_3dPoint const& p, double) const
{
    return CalcClosestPointOnTriangle(p).DistanceTo(p);
}

double KyaLooseOctreeTriangleLightBase::DistanceTo(MeshArrays const& mesh, ON_3dPoint const& p, double) const
{
    // Goes through a packed copy, so this distance comes from the same PackedDistance formula that
    // serves stored copies. The last parameter is ignored.
    return PackedDistance(mesh, Pack(mesh), p);
}

std::array<ON_3dPoint, 3> KyaLooseOctreeTriangleLightBase::Corners(MeshArrays const& mesh) const
{
    auto const& t = TriangleOf(mesh, m_triangle);
    auto const& v = *mesh.vertices;
    return {v[t.index[0]], v[t.index[1]], v[t.index[2]]};
}

KyaLooseOctreeTriangleLightBase::Packed KyaLooseOctreeTriangleLightBase::Pack(MeshArrays const& mesh) const
{
    auto const& t = TriangleOf(mesh, m_triangle);
    Packed packed;
    for (int k = 0; k < 3; ++k) {
        // Corner numbers are stored in 32 bits; a larger index would be cut to a different vertex,
        // so it is refused.
        if (t.index[k] > 0xffffffffu) BadSubscript();
        packed.corner[k] = static_cast<std::uint32_t>(t.index[k]);
        packed.point[k] = (*mesh.vertices)[t.index[k]];
    }
    packed.triangle = m_triangle;
    return packed;
}

}  // namespace Ky
