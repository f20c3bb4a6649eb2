/*
 * Widens a 3D polyline into a ribbon mesh. Each segment is offset by half the width to both sides
 * in the XY plane, neighbouring offset lines are intersected at the joints, and both vertices of a
 * point take its z. Point i owns vertices 2i (left) and 2i + 1 (right), a layout that the
 * triangles and texture coordinates rely on. The output pointer is assigned last, so a false
 * return leaves it unchanged.
 */
#include "kygeometry/PolygonFromPolyline.h"

#include <memory>

#include "KyaMeshPrimitive.h"
#include "kygeometry/KyaLine2D.h"

namespace Ky {

bool CreatePolygonFromPolyline(std::vector<ON_3dPoint> const& polyline, double width,
                               boost::intrusive_ptr<KyaMesh>& mesh, std::vector<ON_2dPoint> const* textureCoordinates)
{
    const std::size_t n = polyline.size();
    if (textureCoordinates && textureCoordinates->size() != n) return false;
    if (n < 2) return false;
    // Left and right offset lines of every segment, from start point to end point.
    std::vector<KyaLine2D> left, right;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const ON_2dPoint a(polyline[k].x, polyline[k].y);
        const ON_2dPoint b(polyline[k + 1].x, polyline[k + 1].y);
        const ON_2dVector d = b - a;
        // Length is measured in XY, so a segment that only changes z also fails here; it has no
        // sideways direction.
        if (d.Length() < 1e-12) return false;
        // Quarter turn to the left: d = (3, 0) gives (0, 3), then (0, 1) for a width of 2.
        ON_2dVector side(-d.y, d.x);
        side.Unitize();
        side *= 0.5 * width;
        left.emplace_back(a + side, b + side);
        right.emplace_back(a - side, b - side);
    }
    auto joint = [](KyaLine2D const& before, KyaLine2D const& after) {
        double t = 0.0;
        // Without an intersection, as with parallel offset lines of a straight run, the joint
        // takes the start of the following line.
        return after.CalcIntersection(before, &t, nullptr) ? after.ParameterToPoint(t) : after.GetOrigin();
    };
    auto vertices = std::make_shared<KyaMeshPrimitive::VertexArray>();
    vertices->reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        ON_2dPoint l, r;
        if (i == 0) {
            l = left[0].GetOrigin();
            r = right[0].GetOrigin();
        } else if (i == n - 1) {
            l = left[n - 2].ParameterToPoint(1.0);
            r = right[n - 2].ParameterToPoint(1.0);
        } else {
            l = joint(left[i - 1], left[i]);
            r = joint(right[i - 1], right[i]);
        }
        vertices->emplace_back(l.x, l.y, polyline[i].z);
        vertices->emplace_back(r.x, r.y, polyline[i].z);
    }
    auto triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
    triangles->reserve(2 * (n - 1));
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const std::size_t j = 2 * k;
        // For k = 0 these are 0, 2, 1 and 1, 2, 3, sharing the diagonal from right 0 to left 1.
        triangles->push_back({{j, j + 2, j + 1}});
        triangles->push_back({{j + 1, j + 2, j + 3}});
    }
    std::shared_ptr<KyaMeshPrimitive::PointArray2d> uv;
    if (textureCoordinates) {
        uv = std::make_shared<KyaMeshPrimitive::PointArray2d>();
        // Pushed twice because the left and right vertices of a point share its coordinate.
        for (ON_2dPoint const& t : *textureCoordinates) {
            uv->push_back(t);
            uv->push_back(t);
        }
    }
    boost::intrusive_ptr<KyaMesh> made(new KyaMesh());
    made->SetVertexArray(vertices);
    made->SetVertexIndexArray(triangles);
    made->SetTextureUVArray(uv);
    made->CreateNormalPerTriangle();
    mesh = made;
    return true;
}

}  // namespace Ky
