/*
 * Tests line-triangle crossing on hand-worked and on random cases, then the search of a whole mesh
 * for its crossings. The sign test answers yes or no, while the two calculating routines also give
 * the line parameter, one of them with the weights u and v. The random test compares them with
 * weights worked out from sub-triangle areas. The mesh tests go through Hits, which turns the
 * result map into a list of parameter and triangle index pairs.
 */
#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/LineMeshIntersection.h"
#include "kygeometry/LineTriangleIntersection.h"

namespace {

// A right triangle in the plane z = 0 with legs of length 1. For a vertical line through (x, y)
// the weights are simply u = x and v = y, and it hits while x >= 0, y >= 0 and x + y <= 1.
const ON_3dPoint A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);

// The plane z = 0 is crossed at s = z0 / (z0 - z1): the default heights give 1 / 2 = 0.5, and z0 =
// -1 with z1 = 3 gives 0.25.
ON_Line Vertical(double x, double y, double z0 = 1.0, double z1 = -1.0)
{
    return ON_Line(ON_3dPoint(x, y, z0), ON_3dPoint(x, y, z1));
}

}  // namespace

TEST(LineTriangleIntersection, Cases)
{
    struct Case {
        const char* what;
        ON_Line line;
        // The flags are separate because a line in the triangle's plane splits the answers: the
        // sign test accepts it, but it has no single crossing parameter to calculate.
        bool crosses;  // IsIntersectLineTriangle
        bool hits;     // CalcIntersectionLineTriangle
        bool kyaHits;  // KyaCalcIntersectionLineTriangle
        // s is not limited to 0..1. The slanted case falls from z = 2 to 1, so it meets z = 0 at s
        // = 2, where x = 2 * 0.25 and y = 2 * 0.125.
        double s, u, v;
    };
    const Case cases[] = {
        {"interior, downwards", Vertical(0.25, 0.25), true, true, true, 0.5, 0.25, 0.25},
        {"interior, upwards", Vertical(0.25, 0.5, -1, 3), true, true, true, 0.25, 0.25, 0.5},
        {"behind the start", Vertical(0.5, 0.25, -1, -3), true, true, true, -0.5, 0.5, 0.25},
        {"slanted", ON_Line(ON_3dPoint(0, 0, 2), ON_3dPoint(0.25, 0.125, 1)), true, true, true, 2, 0.5, 0.25},
        {"edge ac (u = 0)", Vertical(0, 0.5), true, true, true, 0.5, 0, 0.5},
        {"edge bc (u + v = 1)", Vertical(0.5, 0.5), true, true, true, 0.5, 0.5, 0.5},
        {"vertex b", Vertical(1, 0), true, true, true, 0.5, 1, 0},
        {"beside edge bc", Vertical(0.6, 0.6), false, false, false, 0, 0, 0},
        {"beside edge ab", Vertical(0.5, -0.1), false, false, false, 0, 0, 0},
        {"in the plane", ON_Line(ON_3dPoint(-1, 0.2, 0), ON_3dPoint(2, 0.2, 0)), true, false, false, 0, 0, 0},
        {"parallel above", ON_Line(ON_3dPoint(0.2, 0.2, 1), ON_3dPoint(2, 0.2, 1)), false, false, false, 0, 0, 0},
        {"zero length", Vertical(0.25, 0.25, 1, 1), false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ky::IsIntersectLineTriangle(c.line, A, B, C), c.crosses);
        EXPECT_EQ(Ky::IsIntersectLineTriangle(c.line, A, C, B), c.crosses);  // either orientation
        double s = -7.0;
        ASSERT_EQ(Ky::CalcIntersectionLineTriangle(c.line, A, B, C, s), c.hits);
        if (c.hits) {
            EXPECT_NEAR(s, c.s, 1e-12);
        }
        double ks = -7.0, u = -7.0, v = -7.0;
        ASSERT_EQ(Ky::KyaCalcIntersectionLineTriangle(1e-12, c.line, A, B, C, ks, u, v), c.kyaHits);
        if (!c.kyaHits) {
            // A miss must leave the parameter as it came in; -7 is no case's answer, so a stray
            // write would show.
            EXPECT_EQ(ks, -7.0);
            continue;
        }
        EXPECT_NEAR(ks, c.s, 1e-12);
        EXPECT_NEAR(u, c.u, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
        EXPECT_LT((A + u * (B - A) + v * (C - A)).DistanceTo(c.line.PointAt(ks)), 1e-12);
    }
}

TEST(LineTriangleIntersection, NearlyParallelLineIsAMissBelowEpsilon)
{
    // det = e1 . (d x e2) is -d.z here.
    const ON_Line line(ON_3dPoint(0.2, 0.2, 1e-6), ON_3dPoint(1.2, 0.2, -1e-6));
    // d.z is -2e-6, so det is 2e-6, above the epsilon 1e-9 and below 1e-5. The crossing (0.7, 0.2)
    // is inside the triangle, so the epsilon alone decides the second answer.
    double s = 0, u = 0, v = 0;
    EXPECT_TRUE(Ky::KyaCalcIntersectionLineTriangle(1e-9, line, A, B, C, s, u, v));
    EXPECT_NEAR(s, 0.5, 1e-9);
    EXPECT_FALSE(Ky::KyaCalcIntersectionLineTriangle(1e-5, line, A, B, C, s, u, v));
}

// The sign test and Moller-Trumbore agree wherever the line is not about to touch an edge.
TEST(LineTriangleIntersection, SignTestAgreesWithMollerTrumbore)
{
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> coord(-2.0, 2.0);
    auto point = [&] { return ON_3dPoint(coord(rng), coord(rng), coord(rng)); };
    int hits = 0, misses = 0;
    for (int n = 0; n < 20000; ++n) {
        const ON_3dPoint a = point(), b = point(), c = point();
        const ON_Line line(point(), point());
        const ON_3dVector normal = ON_CrossProduct(b - a, c - a);
        const double area2 = normal.Length();
        if (area2 < 1e-3 || line.Length() < 1e-3) continue;
        // Barycentric weights of the line's crossing with the plane, from sub-triangle areas.
        double t = 0.0;
        // The product equals both lengths times the sine of the angle between line and plane, so
        // lines within about 0.001 radian of the plane are skipped.
        if (std::fabs((line.to - line.from) * normal) < 1e-3 * line.Length() * area2) continue;
        ASSERT_TRUE(ON_Intersect(line, ON_Plane(a, b, c), &t));
        const ON_3dPoint x = line.PointAt(t);
        // Signed area of the sub-triangle opposite a over the whole area, negative when x lies
        // beyond edge bc. The three weights sum to 1, which gives wc by subtraction.
        const double wa = ON_CrossProduct(b - x, c - x) * normal / (area2 * area2);
        const double wb = ON_CrossProduct(c - x, a - x) * normal / (area2 * area2);
        const double wc = 1.0 - wa - wb;
        // This close to an edge, rounding can turn a weight's sign either way, so the methods may
        // rightly disagree.
        if (std::fabs(wa) < 1e-6 || std::fabs(wb) < 1e-6 || std::fabs(wc) < 1e-6) continue;
        double s = 0, u = 0, v = 0;
        const bool kya = Ky::KyaCalcIntersectionLineTriangle(1e-12, line, a, b, c, s, u, v);
        ASSERT_EQ(Ky::IsIntersectLineTriangle(line, a, b, c), kya) << n;
        ASSERT_EQ(kya, wa > 0 && wb > 0 && wc > 0) << n;
        if (kya) {
            ++hits;
            // t can be large because the line runs on past its end points, so the tolerance grows
            // with it.
            EXPECT_NEAR(s, t, 1e-9 * (1 + std::fabs(t)));
            EXPECT_NEAR(u, wb, 1e-6);
            EXPECT_NEAR(v, wc, 1e-6);
            double s2 = 0;
            ASSERT_TRUE(Ky::CalcIntersectionLineTriangle(line, a, b, c, s2));
            EXPECT_NEAR(s2, t, 1e-9 * (1 + std::fabs(t)));
        } else {
            ++misses;
        }
    }
    // Guards against a loop that skips nearly everything or sees just one outcome, and so passes
    // without testing much.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

namespace {

std::vector<std::pair<double, size_t>> Hits(const ON_Line& line, const Ky::KyaMeshPrimitive& mesh)
{
    std::multimap<double, size_t> hits = {{42.0, 42}};  // replaced, not appended to
    Ky::CalcIntersectionLineMesh(line, mesh, hits);
    // A multimap iterates by ascending key and keeps equal keys in insertion order, so the
    // expected lists also fix the order of triangles hit at one parameter.
    return {hits.begin(), hits.end()};
}

using HitList = std::vector<std::pair<double, size_t>>;

}  // namespace

TEST(LineMeshIntersection, Square)
{
    const auto square = KyTest::MakeUnitSquare();
    EXPECT_EQ(Hits(Vertical(0.7, 0.2), *square), (HitList{{0.5, 0}}));
    EXPECT_EQ(Hits(Vertical(0.2, 0.7, -3, 1), *square), (HitList{{0.75, 1}}));
    // Through the shared edge: one entry per triangle, equal parameters.
    EXPECT_EQ(Hits(Vertical(0.5, 0.5), *square), (HitList{{0.5, 0}, {0.5, 1}}));
    // In the plane: the sign test passes but the plane is never crossed.
    EXPECT_TRUE(Hits(ON_Line(ON_3dPoint(-1, 0.3, 0), ON_3dPoint(2, 0.3, 0)), *square).empty());
    EXPECT_TRUE(Hits(Vertical(1.5, 0.5), *square).empty());
    EXPECT_TRUE(Hits(Vertical(0.5, 0.5, 1, 1), *square).empty());
}

TEST(LineMeshIntersection, BoxAndMeshesWithoutData)
{
    boost::intrusive_ptr<Ky::KyaMeshPrimitive> box(new Ky::KyaMeshPrimitive);
    ASSERT_TRUE(box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 4))));
    // z falls from 8 to 0, so z = 4 comes at 0.5 and z = 0 at 1.0. The point lies on the diagonal
    // x + y = 2, so two entries are right only while both faces are split along the other
    // diagonal.
    const HitList through = Hits(ON_Line(ON_3dPoint(0.5, 1.5, 8), ON_3dPoint(0.5, 1.5, 0)), *box);
    ASSERT_EQ(through.size(), 2u);
    EXPECT_DOUBLE_EQ(through[0].first, 0.5);  // the top at z = 4
    EXPECT_DOUBLE_EQ(through[1].first, 1.0);  // the bottom at z = 0
    EXPECT_EQ(through[0].second / 2, 5u);     // triangles 10 and 11 form the top face
    EXPECT_EQ(through[1].second / 2, 0u);
    // Along the diagonals of the top and bottom faces: each shared edge gives two entries.
    const HitList diagonal = Hits(ON_Line(ON_3dPoint(1, 1, -4), ON_3dPoint(1, 1, 4)), *box);
    ASSERT_EQ(diagonal.size(), 4u);
    EXPECT_DOUBLE_EQ(diagonal[0].first, 0.5);
    EXPECT_EQ(diagonal[1].first, diagonal[0].first);
    EXPECT_DOUBLE_EQ(diagonal[2].first, 1.0);
    EXPECT_EQ(diagonal[3].first, diagonal[2].first);

    // Hits starts from a map with one entry, so an empty result also shows that a mesh without
    // data still clears the map.
    Ky::KyaMeshPrimitive bare;
    EXPECT_TRUE(Hits(Vertical(0.5, 0.5), bare).empty());
    const auto noIndices = KyTest::MakeUnitSquare();
    noIndices->SetVertexIndexArray(nullptr);
    EXPECT_TRUE(Hits(Vertical(0.2, 0.7), *noIndices).empty());
    const auto noVertices = KyTest::MakeUnitSquare();
    noVertices->SetVertexArray(nullptr);
    EXPECT_TRUE(Hits(Vertical(0.2, 0.7), *noVertices).empty());
}
