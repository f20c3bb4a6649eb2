/*
 * Finds the point of a mesh nearest to a point or a line by scanning the triangles in order and
 * keeping the best so far. Both searches share one visitor, whose callback returns false to end
 * the scan. For a line, each triangle is measured from the place where the line crosses its plane.
 */
#include "kygeometry/MeshNearestPoint.h"

#include <KyaMeshPrimitive.h>

#include "kygeometry/TriangleClosestPoint.h"

namespace Ky {

namespace {

// Calls f(number, a, b, c) for each triangle while it returns true. A mesh that lacks its vertex or
// index array has no triangles.
template <class F>
void ForEachTriangle(const KyaMeshPrimitive& mesh, F f)
{
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    if (!vertices || !triangles) return;
    const KyaMeshPrimitive::VertexArray& p = *vertices;
    for (size_t n = 0; n < triangles->size(); ++n) {
        const KyaMeshPrimitive::TriangleIndex& t = (*triangles)[n];
        if (!f(n, p[t.index[0]], p[t.index[1]], p[t.index[2]])) return;
    }
}

}  // namespace

ON_3dPoint CalcNearestPointOnMesh(const ON_3dPoint& point, const KyaMeshPrimitive& mesh, size_t* triangle)
{
    ON_3dPoint nearest = point;
    // Only distances below 1e12 are accepted; if there is none, the query point itself comes back
    // and *triangle keeps its old value.
    double best = 1e12;
    ForEachTriangle(mesh, [&](size_t n, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
        const ON_3dPoint q = KyaClosestPointOnTriangle(point, a, b, c, nullptr, nullptr);
        const double d = q.DistanceTo(point);
        // The strict test keeps the lower triangle number on a tie.
        if (d < best) {
            nearest = q;
            best = d;
            if (triangle) *triangle = n;
        }
        // A later triangle could improve on such a distance by less than 1e-12, so the scan ends.
        return !(best < 1e-12);
    });
    return nearest;
}

ON_3dPoint CalcNearestPointOnMesh(const ON_Line& line, const KyaMeshPrimitive& mesh, size_t* triangle,
                                  double* lineParameter)
{
    ON_3dPoint nearest = line.from;
    double best = 1e12;
    ForEachTriangle(mesh, [&](size_t n, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
        double s = 0.0;
        // A line parallel to the plane is measured from its start.
        if (!ON_Intersect(line, ON_Plane(a, b, c), &s)) s = 0.0;
        const ON_3dPoint x = line.PointAt(s);
        const ON_3dPoint q = KyaClosestPointOnTriangle(x, a, b, c, nullptr, nullptr);
        const double d = q.DistanceTo(x);
        if (d < best) {
            nearest = q;
            best = d;
            if (triangle) *triangle = n;
            // This is the parameter of x, on the line, not of the returned mesh point.
            if (lineParameter) *lineParameter = s;
        }
        return !(d < 1e-12);
    });
    return nearest;
}

}  // namespace Ky
