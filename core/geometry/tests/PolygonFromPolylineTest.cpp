/*
 * Checks the ribbon mesh made from a polyline and a width: the offset points at ends, bends and
 * folds, the triangle order, the texture coordinates, and the inputs that are refused. A refusal
 * is a false return that leaves the caller's mesh pointer as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "KyaMeshPrimitive.h"
#include "kygeometry/PolygonFromPolyline.h"

using Ky::CreatePolygonFromPolyline;
using Ky::KyaMesh;

namespace {

void ExpectPoint(ON_3dPoint const& a, ON_3dPoint const& b)
{
    EXPECT_LT(a.DistanceTo(b), 1e-12) << a.x << "," << a.y << "," << a.z;
}

}  // namespace

TEST(PolygonFromPolyline, StraightRibbon)
{
    boost::intrusive_ptr<KyaMesh> mesh;
    std::vector<ON_2dPoint> uv = {{0, 0}, {1, 0.5}};
    ASSERT_TRUE(CreatePolygonFromPolyline({{0, 0, 0}, {10, 0, 5}}, 2.0, mesh, &uv));
    auto v = mesh->GetVertexArray();
    ASSERT_EQ(v->size(), 4u);
    // Half the width, 1, goes to either side in the xy plane, left point first; z is copied from
    // the polyline point, so a rising ribbon stays level across.
    ExpectPoint((*v)[0], {0, 1, 0});
    ExpectPoint((*v)[1], {0, -1, 0});
    ExpectPoint((*v)[2], {10, 1, 5});
    ExpectPoint((*v)[3], {10, -1, 5});
    auto t = mesh->GetVertexIndexArray();
    ASSERT_EQ(t->size(), 2u);
    EXPECT_EQ((*t)[0], (Ky::KyaMeshPrimitive::TriangleIndex{{0, 2, 1}}));
    EXPECT_EQ((*t)[1], (Ky::KyaMeshPrimitive::TriangleIndex{{1, 2, 3}}));
    auto tex = mesh->GetTextureUVArray();
    ASSERT_EQ(tex->size(), 4u);
    // Both vertices of a pair take the coordinates of their polyline point: 2 and 3 belong to
    // point 1.
    EXPECT_EQ((*tex)[2], uv[1]);
    EXPECT_EQ((*tex)[3], uv[1]);
    ASSERT_TRUE(mesh->GetNormalArray());
    EXPECT_EQ(mesh->GetNormalArray()->size(), 2u);
}

TEST(PolygonFromPolyline, MitresAndFolds)
{
    boost::intrusive_ptr<KyaMesh> mesh;
    // A right-angle bend to the left: the inner corner at (9, 1), the outer one at (11, -1).
    ASSERT_TRUE(CreatePolygonFromPolyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 2}}, 2.0, mesh));
    auto v = mesh->GetVertexArray();
    ASSERT_EQ(v->size(), 6u);
    ExpectPoint((*v)[2], {9, 1, 1});
    ExpectPoint((*v)[3], {11, -1, 1});
    ExpectPoint((*v)[4], {9, 10, 2});
    ExpectPoint((*v)[5], {11, 10, 2});
    EXPECT_FALSE(mesh->GetTextureUVArray());
    // Folding straight back: parallel offsets, the next segment's start points.
    ASSERT_TRUE(CreatePolygonFromPolyline({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}, 2.0, mesh));
    v = mesh->GetVertexArray();
    // The way back runs along -x, whose left side is -y, so the pair swaps sides.
    ExpectPoint((*v)[2], {10, -1, 0});
    ExpectPoint((*v)[3], {10, 1, 0});
}

TEST(PolygonFromPolyline, RefusalsLeaveTheOutputAlone)
{
    boost::intrusive_ptr<KyaMesh> mesh;
    ASSERT_TRUE(CreatePolygonFromPolyline({{0, 0, 0}, {1, 0, 0}}, 1.0, mesh));
    KyaMesh* before = mesh.get();
    std::vector<ON_2dPoint> uv = {{0, 0}};
    // One texture coordinate for two points does not match.
    EXPECT_FALSE(CreatePolygonFromPolyline({{0, 0, 0}, {1, 0, 0}}, 1.0, mesh, &uv));
    EXPECT_FALSE(CreatePolygonFromPolyline({{0, 0, 0}}, 1.0, mesh));
    // The last segment rises straight up; in the xy plane its length is zero and it has no left or
    // right.
    EXPECT_FALSE(CreatePolygonFromPolyline({{0, 0, 0}, {1, 0, 0}, {1, 0, 7}}, 1.0, mesh));
    EXPECT_EQ(mesh.get(), before);
}
