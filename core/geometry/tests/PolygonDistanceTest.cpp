/*
 * Checks distances from points to a triangle mesh, positive inside a closed mesh and negative
 * outside, or without sign for the unsigned kind. An object is built from a mesh and a kind, which
 * is where missing triangles and unsuitable edges are refused, and is then queried with CalcDist.
 * Expected values come from simple solids, from a separate nearest point function and from the
 * formula of a torus. Queries on several objects, also from several threads, must not disturb one
 * another.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/KyaPolygonDistance.h"
#include "kygeometry/MeshNearestPoint.h"
#include "kytest/ScopedLanguage.h"

namespace {

using Ky::KyaPolygonDistance;

// Only construction runs inside the try block, so a message returned here comes from the
// constructor; "(none)" means that it accepted the mesh.
std::string Refusal(boost::intrusive_ptr<Ky::KyaMesh> mesh, KyaPolygonDistance::DistanceType kind)
{
    try {
        KyaPolygonDistance distance(mesh, kind);
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "(none)";
}

using KyTest::ScopedLanguage;

// Reference value from a function that does not go through the tree of KyaPolygonDistance; it has
// no sign, so callers compare it with an absolute value.
double Unsigned(Ky::KyaMesh const& mesh, ON_3dPoint const& p)
{
    return Ky::CalcNearestPointOnMesh(p, mesh, nullptr).DistanceTo(p);
}

}  // namespace

TEST(PolygonDistance, CubeSignsOnFacesEdgesAndCorners)
{
    auto cube = KyTest::MakeCube();
    KyaPolygonDistance distance(cube, KyaPolygonDistance::Signed);
    // Offsets of 0.1 along two or three axes: sqrt(0.01 + 0.01) from an edge and sqrt(0.01 + 0.01
    // + 0.01) from a corner.
    const double r2 = std::sqrt(0.02), r3 = std::sqrt(0.03);
    // On edges and corners the nearest point belongs to several triangles whose normals differ, so
    // the sign has to be right whichever triangle is found first.
    struct {
        ON_3dPoint p;
        double expected;
    } const cases[] = {
        {{0.5, 0.5, 0.4}, 0.4},                               // inside, nearest the bottom face
        {{0.5, 0.4, 0.5}, 0.4},                               // inside
        {{0.5, 0.5, -0.3}, -0.3},                             // outside below the bottom face's flat diagonal
        {{0.3, 0.6, 1.2}, -0.2},                              // outside above a face
        {{-0.1, -0.1, 0.5}, -r2},                             // outside nearest a convex edge
        {{-0.1, -0.1, -0.1}, -r3},                            // outside nearest a corner: three convex edges
        {{1.1, 1.1, 1.1}, -r3},    {{0.25, 0.25, 0.0}, 0.0},  // on the surface
    };
    for (auto const& c : cases) {
        // A start value far from the cube shows that the signed query really writes the closest
        // point.
        ON_3dPoint closest(9, 9, 9);
        EXPECT_NEAR(distance.CalcDist(c.p, closest), c.expected, 1e-12) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_NEAR(closest.DistanceTo(c.p), std::abs(c.expected), 1e-12);
    }
    EXPECT_TRUE(distance.GetTree());
    // A copy shares the tree and answers the same.
    KyaPolygonDistance copy = distance;  // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    EXPECT_EQ(copy.GetTree(), distance.GetTree());
    EXPECT_DOUBLE_EQ(copy.CalcDist(ON_3dPoint(-0.1, -0.1, -0.1)), -r3);
}

TEST(PolygonDistance, ConcaveEdgeOfAnLBlock)
{
    auto block = KyTest::MakeLBlock();
    KyaPolygonDistance distance(block, KyaPolygonDistance::Signed);
    // The concave edge runs through (1, 1), 0.1 away in x and in y. From inside, the nearest
    // surface point can lie on an edge only where that edge is concave, so this case checks the
    // sign that the cube cannot.
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(0.9, 0.9, 0.5)), std::sqrt(0.02), 1e-12);  // inside by the concave edge
    // The notch walls are x = 1, which is 0.1 away, and y = 1, which is 0.05 away; the nearer one
    // decides.
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(1.1, 1.05, 0.5)), -0.05, 1e-12);           // outside in the notch
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(1.5, 0.5, 0.6)), 0.4, 1e-12);
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(0.5, 1.5, 1.25)), -0.25, 1e-12);
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(1.0, 1.0, 0.5)), 0.0, 1e-12);
}

TEST(PolygonDistance, RefusalsInEnglishAndJapanese)
{
    auto empty = KyTest::MakeMesh({ON_3dPoint(0, 0, 0)}, {});
    // The shared edge runs 1 to 2 in one triangle and 2 to 1 in the other, as it should; only the
    // outer edges lack a partner.
    auto open = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{2, 1, 3}}});
    // Here both triangles run the shared edge from 1 to 2. The mesh has free edges as well, yet
    // the repeated direction is the error that must be reported.
    auto sameWay = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 2, 3}}});
    {
        ScopedLanguage english(kywin32::kLangEnglish, "C.UTF-8");
        EXPECT_EQ(Refusal(empty, KyaPolygonDistance::Unsigned), "No polygon found");
        EXPECT_EQ(Refusal(nullptr, KyaPolygonDistance::Signed), "No polygon found");
        EXPECT_EQ(Refusal(open, KyaPolygonDistance::Signed), "Free edges exist");
        EXPECT_EQ(Refusal(sameWay, KyaPolygonDistance::Signed), "Multiple edges exist");
    }
    {
        ScopedLanguage japanese(kywin32::kLangJapanese, "ja_JP.UTF-8");
        EXPECT_EQ(Refusal(empty, KyaPolygonDistance::Signed), "ポリゴンが存在しません");
        EXPECT_EQ(Refusal(open, KyaPolygonDistance::Signed), "フリーエッジが存在します");
        EXPECT_EQ(Refusal(sameWay, KyaPolygonDistance::Signed), "多重エッジが存在します");
    }
}

TEST(PolygonDistance, UnsignedOnAnOpenMeshAndMeshesWithoutArea)
{
    // The last two triangles repeat a corner and so have no area. The unsigned kind accepts free
    // edges, which the signed kind refuses.
    auto open = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}},
                                 {{{0, 1, 2}}, {{2, 1, 3}}, {{4, 4, 0}}, {{0, 1, 1}}});
    KyaPolygonDistance distance(open, KyaPolygonDistance::Unsigned);
    // Unlike the signed kind, the unsigned kind leaves the closest point argument unwritten, so
    // callers must not read it afterwards.
    ON_3dPoint untouched(7, 7, 7);
    EXPECT_DOUBLE_EQ(distance.CalcDist(ON_3dPoint(0.5, 0.5, -2.0), untouched), 2.0);
    EXPECT_DOUBLE_EQ(distance.CalcDist(ON_3dPoint(0.5, 0.5, 2.0)), 2.0);
    EXPECT_EQ(untouched, ON_3dPoint(7, 7, 7));
    // The zero-area triangles are not in the tree: (5, 5, 5) is far from the rest.
    EXPECT_NEAR(distance.CalcDist(ON_3dPoint(5, 5, 5)), std::sqrt(16.0 + 16.0 + 25.0), 1e-12);

    // Three collinear corners leave nothing for the tree. Construction still succeeds, and the
    // error comes with the first query.
    auto flat = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{0, 1, 2}}});
    KyaPolygonDistance none(flat, KyaPolygonDistance::Unsigned);
    try {
        none.CalcDist(ON_3dPoint(0, 0, 0));
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Tree is empty");
    }
    // Kinds other than the two have no normals.
    KyaPolygonDistance other(KyTest::MakeCube(), static_cast<KyaPolygonDistance::DistanceType>(2));
    try {
        other.CalcDist(ON_3dPoint(0, 0, 0));
        FAIL();
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "normal not set");
    }
    // A corner outside the vertex array.
    auto bad = KyTest::MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    EXPECT_THROW(KyaPolygonDistance(bad, KyaPolygonDistance::Unsigned), std::out_of_range);
    EXPECT_THROW(KyaPolygonDistance(bad, KyaPolygonDistance::Signed), std::out_of_range);
}

TEST(PolygonDistance, TwoObjectsOverDifferentMeshesAlternatelyAndFromThreads)
{
    auto block = KyTest::MakeLBlock();
    auto soup = KyTest::MakeTriangleSoup(2000, 3);
    KyaPolygonDistance first(block, KyaPolygonDistance::Signed);
    KyaPolygonDistance second(soup, KyaPolygonDistance::Unsigned);
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-1.0, 11.0);
    std::vector<ON_3dPoint> points(400);
    // Dividing by 4 gives -0.25 to 2.75, around the block; multiplying by 4 below restores -1 to
    // 11 for the soup.
    for (auto& p : points) p = ON_3dPoint(u(rng) / 4.0, u(rng) / 4.0, u(rng) / 4.0);
    std::vector<double> expectFirst, expectSecond;
    for (auto const& p : points) {
        expectFirst.push_back(Unsigned(*block, p));
        expectSecond.push_back(Unsigned(*soup, p * 4.0));
    }
    // Switching objects at every point would expose any state of the last query or mesh that the
    // two shared.
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(std::abs(first.CalcDist(points[i])), expectFirst[i], 1e-12) << i;
        EXPECT_NEAR(second.CalcDist(points[i] * 4.0), expectSecond[i], 1e-12) << i;
    }
    // A third object made meanwhile changes neither.
    KyaPolygonDistance third(KyTest::MakeCube(20, 21), KyaPolygonDistance::Signed);
    // Thread t writes only element t, so the counters need no lock, and they are read after join.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = t; i < points.size(); i += 8) {
                if (std::abs(std::abs(first.CalcDist(points[i])) - expectFirst[i]) > 1e-12) ++wrong[t];
                if (std::abs(second.CalcDist(points[i] * 4.0) - expectSecond[i]) > 1e-12) ++wrong[t];
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(PolygonDistance, TorusMatchesTheAnalyticDistanceWithItsSign)
{
    auto torus = KyTest::ReadTorus();
    if (!torus) GTEST_SKIP() << "big-mesh-v4.3dm absent";
    KyaPolygonDistance distance(torus, KyaPolygonDistance::Signed);
    // Which way the triangles face: the first one's normal against the tube's outward direction.
    auto const& v = *torus->GetVertexArray();
    auto const& t = (*torus->GetVertexIndexArray())[0];
    const ON_3dPoint a = v[t.index[0]], b = v[t.index[1]], c = v[t.index[2]];
    const ON_3dPoint centroid = (a + b + c) / 3.0;
    ON_3dVector ring(centroid.x, centroid.y, 0.0);
    ring.Unitize();
    // The tube's centre line has radius 100 around the z axis, so this vector points from the
    // nearest place on that line to the triangle.
    const ON_3dVector outward = centroid - ON_3dPoint(100.0 * ring.x, 100.0 * ring.y, 0.0);
    // Example: (100, 0, 0) has the analytic value -30. With triangles facing outwards the factor
    // is -1 and a positive distance is expected, as inside the cube.
    const double facing = ON_CrossProduct(b - a, c - b) * outward > 0.0 ? -1.0 : 1.0;  // outside is negative then

    // Chord error of a 1000 x 500 grid on radii 130 and 30 is about 1.3e-3; vertices are floats.
    const double tolerance = 2e-3;
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * ON_PI), off(-5.0, 5.0), box(-140.0, 140.0), zs(-40, 40);
    int wrongSign = 0;
    for (int i = 0; i < 3000; ++i) {
        ON_3dPoint p;
        // Odd rounds stay within 5 of the surface, where the sign is hardest; even rounds fill the
        // surrounding box, including the hole.
        if (i % 2) {
            const double phi = angle(rng), theta = angle(rng), r = 30.0 + off(rng);
            p = ON_3dPoint((100.0 + r * std::cos(theta)) * std::cos(phi), (100.0 + r * std::cos(theta)) * std::sin(phi),
                           r * std::sin(theta));
        } else {
            p = ON_3dPoint(box(rng), box(rng), zs(rng));
        }
        const double analytic = std::hypot(std::hypot(p.x, p.y) - 100.0, p.z) - 30.0;
        const double d = distance.CalcDist(p);
        EXPECT_NEAR(std::abs(d), std::abs(analytic), tolerance) << p.x << " " << p.y << " " << p.z;
        // Closer to the surface than the tolerance, the flat triangles and the true torus may
        // disagree about the side, so the sign is not judged there.
        if (std::abs(analytic) > tolerance && (d > 0) != (facing * analytic > 0)) ++wrongSign;
    }
    EXPECT_EQ(wrongSign, 0);
}
