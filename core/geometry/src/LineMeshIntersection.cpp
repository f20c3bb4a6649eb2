/*
 * Collects the crossings of an unbounded line with a mesh into a multimap from line parameter to
 * triangle number, so that iterating it walks along the line.
 */
#include "kygeometry/LineMeshIntersection.h"

#include <KyaMeshPrimitive.h>

#include "kygeometry/LineTriangleIntersection.h"

namespace Ky {

void CalcIntersectionLineMesh(const ON_Line& line, const KyaMeshPrimitive& mesh, std::multimap<double, size_t>& hits)
{
    hits.clear();
    if ((line.to - line.from).Length() == 0.0) return;
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    if (!vertices || !triangles) return;
    const KyaMeshPrimitive::VertexArray& p = *vertices;
    for (size_t n = 0; n < triangles->size(); ++n) {
        const KyaMeshPrimitive::TriangleIndex& t = (*triangles)[n];
        const ON_3dPoint& a = p[t.index[0]];
        const ON_3dPoint& b = p[t.index[1]];
        const ON_3dPoint& c = p[t.index[2]];
        if (!IsIntersectLineTriangle(line, a, b, c)) continue;
        // A line lying in the triangle's plane passes the test above but meets the plane nowhere.
        double s = 0.0;
        // A crossing on an edge shared by two triangles gives an entry for both, which a plain map
        // would lose when the parameters are equal.
        if (ON_Intersect(line, ON_Plane(a, b, c), &s)) hits.emplace(s, n);
    }
}

}  // namespace Ky
