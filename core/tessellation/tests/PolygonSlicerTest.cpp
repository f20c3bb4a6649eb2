#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MeshToolsFixture.h"
#include "kytessellation/KyaPolygonSlicer.h"

using Ky::KyaPolygonSlicer;
using KyMeshToolsTest::TriangleIndex;
using PointInfo = KyaPolygonSlicer::PointInfo;

namespace {

const ON_Plane kXY(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1));

std::vector<KyaPolygonSlicer::Polyline> Slice(std::vector<ON_3dPoint> const& p, std::vector<TriangleIndex> const& t,
                                              double tolerance = 1e-9, ON_Plane const& plane = kXY)
{
    return KyaPolygonSlicer(tolerance, p, t, plane).GetPolyline();
}

// A square tube about the z axis: rings of four vertices at the given heights (ring r, corner i at 4r + i).
void Tube(std::vector<double> const& heights, std::vector<ON_3dPoint>& p, std::vector<TriangleIndex>& t)
{
    for (double z : heights)
        for (int i = 0; i < 4; ++i) p.emplace_back(std::cos(i * ON_PI / 2), std::sin(i * ON_PI / 2), z);
    for (std::size_t r = 0; r + 1 < heights.size(); ++r)
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t j = (i + 1) % 4, b = 4 * r, u = 4 * (r + 1);
            t.push_back({{b + i, b + j, u + j}});
            t.push_back({{b + i, u + j, u + i}});
        }
}

std::vector<ON_3dPoint> PointsOf(KyaPolygonSlicer::Polyline const& line)
{
    std::vector<ON_3dPoint> p;
    for (auto const& info : line.first) p.push_back(info.point);
    return p;
}

}  // namespace

TEST(PolygonSlicer, ClassifiesTrianglesAgainstThePlane)
{
    const std::vector<ON_3dPoint> p{{0, 0, -1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
    // Missing, touching a corner (type 2): nothing.
    EXPECT_TRUE(Slice(p, {{{1, 2, 6}}}).empty());
    EXPECT_TRUE(Slice(p, {{{4, 1, 2}}}).empty());
    // With no tolerance the corner on the plane is on the minus side: the triangle crosses.
    const auto touching = Slice(p, {{{4, 1, 2}}}, 0.0);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0].first.size(), 2u);
    for (auto const& info : touching[0].first) EXPECT_LT(info.point.DistanceTo(p[4]), 1e-12);

    // Two edges cut: one open polyline of two points, neither removable.
    const auto crossing = Slice(p, {{{0, 1, 2}}});
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_FALSE(crossing[0].second);
    ASSERT_EQ(crossing[0].first.size(), 2u);
    for (auto const& info : crossing[0].first) {
        EXPECT_FALSE(info.removable);
        EXPECT_FALSE(info.twoNormals);
        EXPECT_NEAR(info.point.z, 0.0, 1e-12);
        EXPECT_EQ(info.normal, ON_3dVector(0, 0, 0));
    }

    // Corner on the plane, the opposite edge cut (type 4): from the corner to the edge's middle.
    const std::vector<ON_3dPoint> q{{0, 0, 0}, {1, 0, -1}, {1, 0, 1}};
    const auto vertexEdge = Slice(q, {{{0, 1, 2}}});
    ASSERT_EQ(vertexEdge.size(), 1u);
    const auto points = PointsOf(vertexEdge[0]);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE((points[0] == q[0] && points[1].DistanceTo(ON_3dPoint(1, 0, 0)) < 1e-12) ||
                (points[1] == q[0] && points[0].DistanceTo(ON_3dPoint(1, 0, 0)) < 1e-12));

    // A fold touching the plane along edge 0-1 (two type 3 triangles on one side), reached from a triangle
    // through vertex 1 whose opposite edge is cut: the fold's edge comes once.
    const std::vector<ON_3dPoint> f{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 1}, {0.5, -1, 1}, {2, 2, 1}, {2, 0, -1}};
    const auto fold = Slice(f, {{{1, 4, 5}}, {{0, 1, 2}}, {{1, 0, 3}}});
    ASSERT_EQ(fold.size(), 1u);
    EXPECT_FALSE(fold[0].second);
    const auto foldPoints = PointsOf(fold[0]);
    ASSERT_EQ(foldPoints.size(), 3u);
    EXPECT_EQ(foldPoints[1], f[1]);
    EXPECT_TRUE((foldPoints[0] == f[0]) != (foldPoints[2] == f[0]));

    // A triangle lying in the plane: its closed outline.
    const auto flat = Slice(p, {{{4, 5, 3}}});
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_TRUE(flat[0].second);
    EXPECT_EQ(PointsOf(flat[0]), (std::vector<ON_3dPoint>{p[4], p[5], p[3]}));

    // A flat hexagonal fan in the plane: its outline, the spokes inside left out.
    std::vector<ON_3dPoint> hexagon{{0, 0, 0}};
    std::vector<TriangleIndex> fan;
    for (int i = 0; i < 6; ++i) {
        hexagon.emplace_back(std::cos(i * ON_PI / 3), std::sin(i * ON_PI / 3), 0.0);
        fan.push_back({{0, std::size_t(1 + i), std::size_t(1 + (i + 1) % 6)}});
    }
    const auto outline = Slice(hexagon, fan);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_TRUE(outline[0].second);
    const auto corners = PointsOf(outline[0]);
    ASSERT_EQ(corners.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(corners[i].DistanceTo(ON_3dPoint(0, 0, 0)), 1.0, 1e-12);
        EXPECT_NEAR(corners[i].DistanceTo(corners[(i + 1) % 6]), 1.0, 1e-12);
    }

    // Empty input or a plane without a normal: nothing.
    EXPECT_TRUE(Slice({}, {}).empty());
    ON_Plane degenerate = kXY;
    degenerate.zaxis = ON_3dVector(0, 0, 0);
    EXPECT_TRUE(Slice(p, {{{0, 1, 2}}}, 1e-9, degenerate).empty());
}

TEST(PolygonSlicer, JoinsNeighboursAndCarriesNormals)
{
    // Two triangles sharing the cut edge 0-1.
    const std::vector<ON_3dPoint> p{{0, 0, -1}, {0, 0, 1}, {1, 0, 0.5}, {-1, 1, 0.5}};
    const std::vector<TriangleIndex> t{{{0, 1, 2}}, {{1, 0, 3}}};
    const std::vector<ON_3dVector> normals{{0, 1, 0}, {0, -1, 0}, {1, 0, 0}};
    struct Case {
        std::string name;
        std::vector<TriangleIndex> normalIndices;
        bool removable;
    };
    for (auto const& c : std::vector<Case>{{"shared normals", {{{0, 0, 0}}, {{0, 0, 0}}}, true},
                                           {"a crease", {{{0, 0, 0}}, {{1, 1, 1}}}, false}}) {
        SCOPED_TRACE(c.name);
        const KyaPolygonSlicer slicer(1e-9, p, t, c.normalIndices, normals, kXY, false);
        ASSERT_EQ(slicer.GetPolyline().size(), 1u);
        auto const& line = slicer.GetPolyline()[0];
        EXPECT_FALSE(line.second);
        ASSERT_EQ(line.first.size(), 3u);
        PointInfo const& middle = line.first[1];
        EXPECT_LT(middle.point.DistanceTo(ON_3dPoint(0, 0, 0)), 1e-12);
        EXPECT_EQ(middle.removable, c.removable);
        EXPECT_EQ(middle.twoNormals, !c.removable);
        EXPECT_FALSE(line.first.front().removable);
        EXPECT_FALSE(line.first.back().removable);
        if (!c.removable) {
            EXPECT_TRUE((middle.normal == normals[0] && middle.normal2 == normals[1]) ||
                        (middle.normal == normals[1] && middle.normal2 == normals[0]));
        } else {
            EXPECT_EQ(middle.normal, normals[0]);
        }
    }
    // The normals are projected into the plane and unitized when asked.
    const KyaPolygonSlicer projected(1e-9, p, t, {{{2, 2, 2}}, {{2, 2, 2}}}, {{0, 0, 0}, {0, 0, 0}, {3, 0, 4}}, kXY,
                                     true);
    for (auto const& info : projected.GetPolyline().at(0).first)
        EXPECT_LT((info.normal - ON_3dVector(1, 0, 0)).Length(), 1e-12);
    // Indices outside their arrays are refused.
    EXPECT_THROW(KyaPolygonSlicer(1e-9, p, t, {{{0, 0, 3}}, {{0, 0, 0}}}, normals, kXY, false), std::out_of_range);
    EXPECT_THROW(KyaPolygonSlicer(1e-9, p, t, {{{0, 0, 0}}}, normals, kXY, false), std::out_of_range);
    EXPECT_THROW(KyaPolygonSlicer(1e-9, p, {{{0, 1, 4}}}, kXY), std::out_of_range);
}

TEST(PolygonSlicer, TracesClosedSectionsThroughEdgesAndVertices)
{
    struct Case {
        std::string name;
        std::vector<double> heights;
        double level;
    };
    for (auto const& c : std::vector<Case>{{"across the edges", {-1, 1}, 0.0},
                                           {"through a ring of vertices", {-1, 0, 1}, 0.0},
                                           {"at the border ring", {0, 1}, 0.0}}) {
        SCOPED_TRACE(c.name);
        std::vector<ON_3dPoint> p;
        std::vector<TriangleIndex> t;
        Tube(c.heights, p, t);
        const auto lines = Slice(p, t);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].second);
        // The square's corners, in one turning order; the points between them were removable.
        const auto points = PointsOf(lines[0]);
        ASSERT_EQ(points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(points[i].z, c.level, 1e-12);
            EXPECT_NEAR(points[i].DistanceTo(ON_3dPoint(0, 0, c.level)), 1.0, 1e-12);
            EXPECT_NEAR(points[i].DistanceTo(points[(i + 1) % 4]), std::sqrt(2.0), 1e-12);
        }
    }
}

TEST(PolygonSlicer, WalksOnFromTheStartAndCutsLoopsThatTouch)
{
    // A zigzag strip of four crossing triangles whose lowest index is inside: the walk reaches one border,
    // turns and runs on to the other, so the open polyline spans the strip with the start in between.
    const std::vector<ON_3dPoint> z{{0, 0, -1}, {1, 0.2, 1}, {2, 0, -1}, {3, 0.3, 1}, {4, 0, -1}, {5, 0.1, 1}};
    const auto strip = Slice(z, {{{1, 2, 3}}, {{0, 1, 2}}, {{2, 4, 3}}, {{3, 4, 5}}});
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_FALSE(strip[0].second);
    const auto points = PointsOf(strip[0]);
    ASSERT_EQ(points.size(), 5u);
    const double x0 = std::min(points.front().x, points.back().x), x1 = std::max(points.front().x, points.back().x);
    EXPECT_NEAR(x0, 0.5, 1e-12);
    EXPECT_NEAR(x1, 4.5, 1e-12);
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_GT(std::fabs(points[i].x - points[i - 1].x), 0.4);

    // Two square tubes whose middle rings lie in the plane and share one vertex: the walk passes the shared
    // vertex twice, and the loop between the two visits is cut off as a closed polyline of its own. The first
    // tube's triangles at the shared vertex come last, so that its walk turns into the second tube there.
    std::vector<ON_3dPoint> p;
    std::vector<TriangleIndex> tubes[2], t, atShared;
    const std::size_t shared = 0;
    p.emplace_back(0, 0, 0);
    for (double side : {-1.0, 1.0}) {
        std::size_t ring[3][4];
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 4; ++i) {
                const double a = i * ON_PI / 2 + (side > 0 ? ON_PI : 0.0);
                const ON_3dPoint q(side + std::cos(a), std::sin(a), double(r - 1));
                if (r == 1 && i == 0) {
                    ring[r][i] = shared;
                } else {
                    ring[r][i] = p.size();
                    p.push_back(q);
                }
            }
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                tubes[side > 0].push_back({{ring[r][i], ring[r][j], ring[r + 1][j]}});
                tubes[side > 0].push_back({{ring[r][i], ring[r + 1][j], ring[r + 1][i]}});
            }
    }
    for (auto const& tri : tubes[0]) (std::count(tri.index, tri.index + 3, shared) ? atShared : t).push_back(tri);
    t.insert(t.end(), tubes[1].begin(), tubes[1].end());
    t.insert(t.end(), atShared.begin(), atShared.end());
    const auto loops = Slice(p, t);
    ASSERT_EQ(loops.size(), 2u);
    for (auto const& loop : loops) {
        EXPECT_TRUE(loop.second);
        const auto q = PointsOf(loop);
        EXPECT_EQ(q.size(), 4u);
        EXPECT_EQ(std::count(q.begin(), q.end(), p[shared]), 1);
        for (auto const& v : q) EXPECT_NEAR(v.z, 0.0, 1e-12);
    }
}

TEST(PolygonSlicer, RemovesRemovablePointsOnTheLineOfTheirNeighbours)
{
    const std::vector<ON_3dPoint> square{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                         {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}};
    const auto make = [&](bool removable) {
        std::vector<PointInfo> points;
        for (auto const& q : square) {
            PointInfo info;
            info.point = q;
            info.removable = removable;
            points.push_back(info);
        }
        return points;
    };
    struct Case {
        std::string name;
        bool closed, removable;
        std::vector<ON_3dPoint> kept;
    };
    const std::vector<Case> cases{
        {"closed, removable", true, true, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {"closed, kept", true, false, square},
        {"open, removable", false, true, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}},
    };
    for (auto const& c : cases) {
        auto points = make(c.removable);
        KyaPolygonSlicer::RemoveMidPoint(c.closed, points);
        std::vector<ON_3dPoint> kept;
        for (auto const& info : points) kept.push_back(info.point);
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    // Starting at a side's middle, the closed list still ends at the four corners.
    auto rotated = make(true);
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    KyaPolygonSlicer::RemoveMidPoint(true, rotated);
    EXPECT_EQ(rotated.size(), 4u);
    std::vector<PointInfo> two(2);
    two[0].removable = two[1].removable = true;
    KyaPolygonSlicer::RemoveMidPoint(true, two);
    EXPECT_EQ(two.size(), 2u);
}
