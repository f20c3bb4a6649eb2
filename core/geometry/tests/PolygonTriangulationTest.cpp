/*
 * Checks the conversion between triangle meshes and half-edge polygon structures, and two planar
 * tests on loops: point in polygon and the relation of two polygons. Faces are built by hand from
 * corner lists, converted to triangles and judged by area and winding, so the way a face is cut up
 * stays free. The planar tests take a tolerance and return part of their answer through an
 * argument that is preset to an impossible value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/PolygonConversion.h"

namespace {

namespace D = Ky::DoublyConnectedEdgeList;
using Ky::Polygon::PolygonFactory;
using Loop = std::vector<ON_2dPoint>;

// A structure of the given vertices and one face per corner list (outer boundary only).
std::shared_ptr<PolygonFactory> MakePolygons(std::vector<ON_3dPoint> const& points,
                                             std::vector<std::vector<size_t>> const& faces)
{
    auto f = std::make_shared<PolygonFactory>();
    for (auto const& p : points) f->CreateVertex(p);
    for (auto const& corners : faces) {
        auto* face = f->CreateFace();
        std::vector<D::HalfEdgeT<Ky::Polygon::PolygonTraits>*> h;
        for (size_t c : corners) {
            h.push_back(f->CreateHalfEdge());
            // Corners are indices into the vertices created above, in the same order, so they must
            // be smaller than the number of points.
            h.back()->origin = f->vertices[c];
            h.back()->face = face;
        }
        // Closes the ring: with n corners, the edge after n - 1 is 0. No opposite half-edges are
        // linked, so the faces stay independent of one another.
        for (size_t i = 0; i < h.size(); ++i) {
            h[i]->next = h[(i + 1) % h.size()];
            h[(i + 1) % h.size()]->prev = h[i];
        }
        face->outer = h.empty() ? nullptr : h[0];
    }
    return f;
}

// Sums the cross products of neighbouring corners. Counterclockwise loops come out positive: the
// unit square adds up to 2 and returns 1, and its reverse returns -1.
double SignedArea(Loop const& loop)
{
    double a = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        ON_2dPoint const &p = loop[i], &q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

Loop Star()
{
    Loop star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at the top, switch between radius 2 and 0.8; the
        // inner five are concave.
        const double r = i % 2 ? 0.8 : 2.0, a = ON_PI / 2 + i * ON_PI / 5;
        star.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

}  // namespace

TEST(PolygonTriangulation, TriangleStructuresRoundTrip)
{
    auto cube = KyTest::MakeCube();
    auto structure = Ky::Polygon::ConvertPolygon(cube);
    ASSERT_TRUE(structure);
    auto back = Ky::Polygon::ConvertPolygon(std::shared_ptr<PolygonFactory const>(structure));
    // Exact equality also fixes the order of vertices and triangles and the first corner of each
    // triangle.
    EXPECT_EQ(*back->GetVertexArray(), *cube->GetVertexArray());
    EXPECT_EQ(*back->GetVertexIndexArray(), *cube->GetVertexIndexArray());
    EXPECT_FALSE(back->GetNormalArray());
}

TEST(PolygonTriangulation, ConcaveFacesInEveryRotationKeepTheirWindingAndArea)
{
    const Loop shapes[] = {
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
        {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
        Star(),
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},  // a quadrilateral: two triangles
    };
    // A tilted plane, so that no face lies in a coordinate plane.
    const ON_3dPoint origin(1, -2, 3);
    ON_3dVector u(1, 1, 0.5), v(-1, 1, 0.3);
    u.Unitize();
    // Removes the part of v along u, which must already have unit length for this to work;
    // otherwise the tilted plane would distort the areas compared below.
    v = v - (v * u) * u;
    v.Unitize();
    const ON_3dVector n = ON_CrossProduct(u, v);
    for (Loop const& shape : shapes)
        for (int reversed = 0; reversed < 2; ++reversed)
            for (size_t r = 0; r < shape.size(); ++r) {
                Loop loop;
                for (size_t i = 0; i < shape.size(); ++i)
                    loop.push_back(shape[reversed ? (r + shape.size() - i) % shape.size() : (r + i) % shape.size()]);
                SCOPED_TRACE(testing::Message()
                             << "corners " << shape.size() << " reversed " << reversed << " rotation " << r);
                std::vector<ON_3dPoint> points;
                std::vector<size_t> corners;
                for (auto const& p : loop) {
                    corners.push_back(points.size());
                    points.push_back(origin + p.x * u + p.y * v);
                }
                auto mesh = Ky::Polygon::ConvertPolygon(MakePolygons(points, {corners}));
                auto const& vs = *mesh->GetVertexArray();
                auto const& ts = *mesh->GetVertexIndexArray();
                ASSERT_GE(vs.size(), points.size());
                if (shape.size() == 4) {
                    EXPECT_EQ(ts.size(), 2u);
                }
                double area = 0.0;
                for (auto const& t : ts) {
                    const ON_3dVector cross =
                        ON_CrossProduct(vs[t.index[1]] - vs[t.index[0]], vs[t.index[2]] - vs[t.index[0]]);
                    const double signedArea = cross * n / 2.0;
                    // n is u x v, so a loop that is counterclockwise in (u, v) must give triangles
                    // with a positive area along n.
                    EXPECT_EQ(signedArea > 0.0, SignedArea(loop) > 0.0);
                    area += std::abs(signedArea);
                }
                // With the winding of every triangle checked, overlaps or gaps that change the
                // total show up here; the first shape must give 3 and the second 5.
                EXPECT_NEAR(area, std::abs(SignedArea(loop)), 1e-9);
            }
}

TEST(PolygonTriangulation, PlanesFromLaterCornersAndFacesWithoutTriangles)
{
    const std::vector<ON_3dPoint> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0},
                                            {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}, {0, 0, 9}};
    // Collinear first corners; all corners collinear; fewer than three corners; a plain triangle.
    auto mesh = Ky::Polygon::ConvertPolygon(MakePolygons(points, {{0, 1, 2, 3, 4}, {5, 6, 7, 8}, {0, 9}, {0, 1, 9}}));
    auto const& ts = *mesh->GetVertexIndexArray();
    ASSERT_EQ(mesh->GetVertexArray()->size(), points.size());
    double area = 0.0;
    // The last triangle belongs to the fourth face and is checked apart. Writing i + 1 < size
    // avoids the wrap of size - 1 when there are no triangles.
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        auto const& t = ts[i];
        // Indices up to 4 belong to the first face, so a triangle made from the collinear or the
        // two-corner face would fail here.
        for (size_t c : t.index) EXPECT_LE(c, 4u);
        area +=
            ON_CrossProduct(points[t.index[1]] - points[t.index[0]], points[t.index[2]] - points[t.index[0]]).z / 2.0;
    }
    // The first face is a rectangle of 2 by 1 with an extra corner on its lower side.
    EXPECT_NEAR(area, 2.0, 1e-12);
    ASSERT_FALSE(ts.empty());
    EXPECT_EQ(ts.back(), (Ky::KyaMeshPrimitive::TriangleIndex{{0, 1, 9}}));
}

TEST(PolygonTriangulation, PointInLoop)
{
    const Loop square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A boundary point counts as inside and sets onBoundary to 1. In the two corner cases the ray
    // towards +x meets a corner, which must count as one crossing when the loop passes through and
    // as none or two when it only touches.
    struct {
        ON_2dPoint p;
        Loop loop;
        bool inside;
        int onBoundary;
    } const cases[] = {
        {{0.5, 0.5}, square, true, 0},
        {{1.5, 0.5}, square, false, 0},
        {{1.0, 0.5}, square, true, 1},
        {{0.0, 0.0}, square, true, 1},
        {{-0.5, 0.5}, square, false, 0},
        {{1, 1}, {{0, 0}, {2, 1}, {0, 2}}, true, 0},   // the ray passes a corner between its neighbours
        {{0, 1}, {{0, 0}, {2, 0}, {1, 1}}, false, 0},  // the ray only touches the top corner
        {{0.5, 0.5}, {}, false, 0},
    };
    for (auto const& c : cases) {
        // The preset 7 shows that the argument is written in every case, even for an empty loop.
        int onBoundary = 7;
        EXPECT_EQ(Ky::Polygon::InsidePolygonUV(1e-6, c.p, c.loop, onBoundary), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(onBoundary, c.onBoundary) << c.p.x << ", " << c.p.y;
    }
}

TEST(PolygonTriangulation, RelationsOfTwoLoops)
{
    auto square = [](double x, double y, double s) { return Loop{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; };
    const Loop large = square(0, 0, 10), small = square(2, 2, 1);
    const Loop plusA = {{-3, -1}, {3, -1}, {3, 1}, {-3, 1}}, plusB = {{-1, -3}, {1, -3}, {1, 3}, {-1, 3}};
    // Expected codes: 5 for equal loops, 2 when b lies in a, 3 when a lies in b, 1 when no corner
    // of either lies in the other, 4 for a partial overlap and 0 when a loop is empty.
    struct {
        Loop a, b;
        int relation;
    } const cases[] = {
        {large, large, 5},
        {large, small, 2},
        {small, large, 3},
        {square(0, 0, 1), square(5, 5, 1), 1},
        {square(0, 0, 2), square(1, 1, 2), 4},
        {plusA, plusB, 1},  // crossing like a plus sign, judged from corners only
        {large, {}, 0},
        {{}, large, 0},
    };
    for (auto const& c : cases) {
        int relation = -1;
        Ky::Polygon::JudgePolygonRelationUV(1e-6, c.a, c.b, relation);
        EXPECT_EQ(relation, c.relation) << &c - cases;
    }
}
