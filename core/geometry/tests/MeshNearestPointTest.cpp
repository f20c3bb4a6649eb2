#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>

#include <boost/intrusive_ptr.hpp>

#include "MeshFixtures.h"
#include "kygeometry/MeshNearestPoint.h"

namespace {

using Mesh = boost::intrusive_ptr<Ky::KyaMeshPrimitive>;

Mesh Box()
{
    Mesh box(new Ky::KyaMeshPrimitive);
    EXPECT_TRUE(box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 2))));
    return box;
}

// Meshes without triangles: none at all, empty arrays, vertices without indices, indices without vertices.
std::vector<Mesh> WithoutTriangles()
{
    Mesh empty(new Ky::KyaMeshPrimitive);
    empty->SetVertexArray(std::make_shared<Ky::KyaMeshPrimitive::VertexArray>());
    empty->SetVertexIndexArray(std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>());
    Mesh noIndices = KyTest::MakeUnitSquare(), noVertices = KyTest::MakeUnitSquare();
    noIndices->SetVertexIndexArray(nullptr);
    noVertices->SetVertexArray(nullptr);
    return {Mesh(new Ky::KyaMeshPrimitive), empty, noIndices, noVertices};
}

}  // namespace

TEST(MeshNearestPoint, PointOnBox)
{
    const Mesh box = Box();
    struct Case {
        ON_3dPoint p, q;
        size_t triangle;
    };
    const Case cases[] = {
        {{1, 1, 5}, {1, 1, 2}, 10},  // on the top face's diagonal: the first of two equal triangles
        {{1.5, 0.5, 3}, {1.5, 0.5, 2}, 10}, {{0.5, 1.5, 3}, {0.5, 1.5, 2}, 11},
        {{1, 0.2, 1}, {1, 0, 1}, 2},        // from inside, to the nearest side
        {{2, 1.5, 0.5}, {2, 1.5, 0.5}, 4},  // on the mesh
        {{3, 3, 3}, {2, 2, 2}, 4},          // beyond a corner: the first triangle that has it
        {{-1, 1.5, -1}, {0, 1.5, 0}, 1},    // beyond an edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        size_t triangle = 99;
        EXPECT_LT(Ky::CalcNearestPointOnMesh(c.p, *box, &triangle).DistanceTo(c.q), 1e-12);
        EXPECT_EQ(triangle, c.triangle);
        EXPECT_LT(Ky::CalcNearestPointOnMesh(c.p, *box, nullptr).DistanceTo(c.q), 1e-12);
    }
}

TEST(MeshNearestPoint, LineOnBox)
{
    const Mesh box = Box();
    struct Case {
        const char* what;
        ON_Line line;
        ON_3dPoint q;
        size_t triangle;
        double s;
    };
    const Case cases[] = {
        // Through the bottom and the top: the first triangle met exactly wins.
        {"vertical", ON_Line(ON_3dPoint(0.5, 1.5, 10), ON_3dPoint(0.5, 1.5, 11)), {0.5, 1.5, 0}, 1, -10},
        // Past the box, parallel to four of its faces: x = 0 and x = 2 tie at distance 1, the earlier wins.
        {"past the box", ON_Line(ON_3dPoint(5, 3, 1), ON_3dPoint(6, 3, 1)), {2, 2, 1}, 4, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t triangle = 99;
        double s = 99;
        EXPECT_LT(Ky::CalcNearestPointOnMesh(c.line, *box, &triangle, &s).DistanceTo(c.q), 1e-12);
        EXPECT_EQ(triangle, c.triangle);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_LT(Ky::CalcNearestPointOnMesh(c.line, *box, nullptr, nullptr).DistanceTo(c.q), 1e-12);
    }
}

TEST(MeshNearestPoint, LineParallelToEveryTriangleWorksFromItsStart)
{
    const Mesh square = KyTest::MakeUnitSquare();
    size_t triangle = 99;
    double s = 99;
    const ON_3dPoint q =
        Ky::CalcNearestPointOnMesh(ON_Line(ON_3dPoint(0.2, 0.7, 1), ON_3dPoint(5, 0.7, 1)), *square, &triangle, &s);
    EXPECT_LT(q.DistanceTo(ON_3dPoint(0.2, 0.7, 0)), 1e-12);
    EXPECT_EQ(triangle, 1u);
    EXPECT_EQ(s, 0.0);
    // Starting beyond the square, the start's nearest point is on the far edge.
    EXPECT_LT(Ky::CalcNearestPointOnMesh(ON_Line(ON_3dPoint(3, 0.5, 1), ON_3dPoint(2, 0.5, 1)), *square, &triangle, &s)
                  .DistanceTo(ON_3dPoint(1, 0.5, 0)),
              1e-12);
    EXPECT_EQ(triangle, 0u);
}

TEST(MeshNearestPoint, MeshesWithoutTriangles)
{
    const ON_3dPoint p(0.2, 0.3, 4);
    const ON_Line line(ON_3dPoint(0.5, 0.5, 1), ON_3dPoint(0.5, 0.5, -1));
    for (const Mesh& mesh : WithoutTriangles()) {
        size_t triangle = 99;
        double s = 99;
        EXPECT_EQ(Ky::CalcNearestPointOnMesh(p, *mesh, &triangle), p);
        EXPECT_EQ(Ky::CalcNearestPointOnMesh(line, *mesh, &triangle, &s), line.from);
        EXPECT_EQ(triangle, 99u);
        EXPECT_EQ(s, 99.0);
    }
}
