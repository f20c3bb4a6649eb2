/*
 * Ties one mesh triangle, given by mesh and index, to a box for the octree and answers
 * closest-point, distance and normal queries on it. The box is computed when the triangle is set,
 * while the queries read the corners from the mesh again on each call. After vertices move,
 * SetTriangle must therefore run again before the box matches them.
 */
#include "kygeometry/KyaLooseOctreeTriangle.h"

#include <KyaMeshPrimitive.h>

#include <array>
#include <stdexcept>

#include "kygeometry/KyaLooseOctree.h"
#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

namespace {

// A null mesh, a missing array or an index past the end all end in the same out_of_range, so
// callers use the result unchecked.
std::array<ON_3dPoint, 3> Corners(KyaMeshPrimitive const* mesh, std::size_t triangle)
{
    const auto triangles = mesh ? mesh->GetVertexIndexArray() : nullptr;
    const auto vertices = mesh ? mesh->GetVertexArray() : nullptr;
    if (!triangles || triangle >= triangles->size()) throw std::out_of_range("invalid vector subscript");
    auto const& t = (*triangles)[triangle];
    std::array<ON_3dPoint, 3> corners;
    for (int k = 0; k < 3; ++k) {
        if (!vertices || t.index[k] >= vertices->size()) throw std::out_of_range("invalid vector subscript");
        corners[k] = (*vertices)[t.index[k]];
    }
    return corners;
}

std::atomic<std::int32_t> evaluations{0};

}  // namespace

std::atomic<std::int32_t>& LooseOctreeEvaluationCounter()
{
    return evaluations;
}

KyaLooseOctreeTriangle::KyaLooseOctreeTriangle(KyaMeshPrimitive const* mesh, std::size_t triangle)
{
    SetTriangle(mesh, triangle);
}

void KyaLooseOctreeTriangle::SetTriangle(KyaMeshPrimitive const* mesh, std::size_t triangle)
{
    this->mesh = mesh;
    this->triangle = triangle;
    SetTriangleImple();
}

void KyaLooseOctreeTriangle::SetTriangleImple()
{
    const auto corners = Corners(mesh, triangle);
    // The false starts a new box, dropping what an earlier triangle left there; the two true calls
    // grow it.
    box.Set(corners[0], false);
    box.Set(corners[1], true);
    box.Set(corners[2], true);
}

ON_3dPoint KyaLooseOctreeTriangle::CalcClosestPointOnTriangle(ON_3dPoint const& p) const
{
    const auto c = Corners(mesh, triangle);
    return KyaClosestPointOnTriangle(p, c[0], c[1], c[2], nullptr, nullptr);
}

double KyaLooseOctreeTriangle::DistanceTo(ON_3dPoint const& p, double) const
{
    return CalcClosestPointOnTriangle(p).DistanceTo(p);
}

ON_3dVector KyaLooseOctreeTriangle::CalcNormalVector() const
{
    const auto c = Corners(mesh, triangle);
    // Not unitized: the length is twice the triangle's area, and zero for a degenerate triangle.
    return ON_CrossProduct(c[1] - c[0], c[2] - c[0]);
}

}  // namespace Ky
