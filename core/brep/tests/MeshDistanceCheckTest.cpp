/*
 * Measures how far one triangle mesh lies from another with CheckMeshDist and checks the list of
 * MeshDiff reports it appends. Source vertices and points inside source edges are measured against
 * the target's triangles, and those farther away than the tolerance are reported. Flat grids at
 * different heights make every distance and every count known in advance. Further tests cover the
 * order of the reports under several threads, reports already in the list, and bad or empty input.
 */
#include <kybrep/MeshDistanceCheck.h>
#include <omp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using boost::intrusive_ptr;
using Ky::MeshDiff;
using Triangle = Ky::KyaMeshPrimitive::TriangleIndex;

// The arrays are passed on without any check, so tests can also build meshes with wrong indices or
// with no triangles.
intrusive_ptr<Ky::KyaMesh> MakeMesh(std::vector<ON_3dPoint> vertices, std::vector<Triangle> triangles)
{
    intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh());
    mesh->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(std::move(vertices)));
    mesh->SetVertexIndexArray(std::make_shared<std::vector<Triangle>>(std::move(triangles)));
    return mesh;
}

// An n × n grid of unit squares at height z, two triangles per square, plus `unused` extra vertices far away.
intrusive_ptr<Ky::KyaMesh> Grid(int n, double z, int unused = 0)
{
    // Vertices are stored row by row, so (i, j) has index j * (n + 1) + i; for n = 2 the point (1,
    // 2) is number 7. The unused ones go to the end and leave these numbers unchanged.
    std::vector<ON_3dPoint> vertices;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) vertices.emplace_back(i, j, z);
    for (int k = 0; k < unused; ++k) vertices.emplace_back(0, 0, 100.0 + k);
    std::vector<Triangle> triangles;
    auto at = [n](int i, int j) { return static_cast<size_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), which EdgeCount
            // relies on.
            triangles.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            triangles.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return MakeMesh(std::move(vertices), std::move(triangles));
}

// Distinct edges of a Grid: n * (n + 1) in each axis direction plus one diagonal per square. For n
// = 3 that is 24 + 9 = 33.
size_t EdgeCount(int n)
{
    return 2 * n * (n + 1) + n * n;
}

std::vector<MeshDiff> Check(double tolerance, intrusive_ptr<Ky::KyaMesh> const& source,
                            intrusive_ptr<Ky::KyaMesh> const& target, size_t samples)
{
    std::vector<MeshDiff> diffs;
    Ky::CheckMeshDist(tolerance, source, target, samples, diffs);
    return diffs;
}

// All fields of a report as one tuple, so that whole reports can be compared exactly, distances
// included.
auto Key(MeshDiff const& d)
{
    return std::make_tuple(d.first, d.second, d.t, d.triangle, d.distance);
}

TEST(MeshDistanceCheck, IdenticalMeshesGiveNoReport)
{
    auto mesh = Grid(6, 0.0);
    // Even tolerance 0 gives no report here, because a distance of 0 does not exceed it.
    EXPECT_TRUE(Check(0.0, mesh, mesh, 3).empty());
}

TEST(MeshDistanceCheck, LiftedGridReportsEveryVertexAndSample)
{
    const int n = 5;
    // 0.25 is exact in binary, which matters for the last check of the loop, where the tolerance
    // equals the distance.
    const double d = 0.25;
    auto source = Grid(n, d, 2);
    auto target = Grid(n, 0.0);
    for (size_t samples : {0u, 1u, 3u}) {
        SCOPED_TRACE(samples);
        const auto diffs = Check(0.5 * d, source, target, samples);
        const size_t vertices = (n + 1) * (n + 1);
        // Each edge is sampled once, though inner edges belong to two triangles. With 3 samples
        // this is 36 + 3 * 85 = 291 reports.
        ASSERT_EQ(diffs.size(), vertices + samples * EdgeCount(n));
        size_t vertexReports = 0;
        std::vector<double> ts;
        for (MeshDiff const& diff : diffs) {
            EXPECT_NEAR(diff.distance, d, 1e-12);
            // The extra vertices are used by no triangle: never measured.
            EXPECT_LT(diff.first, vertices);
            EXPECT_LT(diff.second, vertices);
            const ON_3dPoint src = diff.GetSrcPoint(source);
            EXPECT_NEAR(src.DistanceTo(diff.GetDstPoint(source, target)), d, 1e-12);
            // Equal indices mark a vertex report, with t = 0. An edge sample names its two ends in
            // ascending order, whichever way the triangles run along the edge.
            if (diff.first == diff.second) {
                ++vertexReports;
                EXPECT_EQ(diff.t, 0.0);
                EXPECT_EQ(src, (*source->GetVertexArray())[diff.first]);
            } else {
                EXPECT_LT(diff.first, diff.second);
                ts.push_back(diff.t);
            }
        }
        EXPECT_EQ(vertexReports, vertices);
        // Samples at t = k / (samples + 1), each edge's interior only.
        for (size_t k = 1; k <= samples; ++k) {
            // Compared with == below, so it must be computed as the exact quotient; 3 samples give
            // 0.25, 0.5 and 0.75.
            const double t = double(k) / double(samples + 1);
            EXPECT_EQ(std::count(ts.begin(), ts.end(), t), static_cast<std::ptrdiff_t>(EdgeCount(n))) << t;
        }
        // A tolerance exactly the distance reports nothing: the test is strict.
        EXPECT_TRUE(Check(d, source, target, samples).empty());
    }
}

TEST(MeshDistanceCheck, EarlierReportsStayInFront)
{
    auto source = Grid(3, 1.0);
    auto target = Grid(3, 0.0);
    // The long form takes first, second, triangle, t and distance; the short one takes vertex,
    // triangle and distance.
    std::vector<MeshDiff> diffs = {MeshDiff(7, 8, 9, 0.5, 42.0), MeshDiff(3, 4, 1.5)};
    Ky::CheckMeshDist(0.5, source, target, 1, diffs);
    // Two earlier reports, 16 vertices and 33 edge midpoints make 51, since every source point
    // lies 1.0 above the target.
    ASSERT_EQ(diffs.size(), 2 + 16 + EdgeCount(3));
    EXPECT_EQ(Key(diffs[0]), Key(MeshDiff(7, 8, 9, 0.5, 42.0)));
    EXPECT_EQ(Key(diffs[1]), Key(MeshDiff(3, 3, 4, 0.0, 1.5)));
    // With all else equal, the smaller distance sorts first.
    EXPECT_TRUE(MeshDiff(0, 0, 1.0) < MeshDiff(0, 0, 2.0));
    EXPECT_FALSE(MeshDiff(0, 0, 2.0) < MeshDiff(0, 0, 1.0));
}

TEST(MeshDistanceCheck, SameReportsWithOneAndEightThreads)
{
    // A bumpy source over a flat target: reports with different distances and triangles.
    auto source = Grid(24, 0.0);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>(*source->GetVertexArray());
    // Heights stay within 0.3 of the target, so at tolerance 0.1 only part of the points is
    // reported and the order of the reports becomes a real test.
    for (auto& p : *vertices) p.z = 0.3 * std::sin(p.x) * std::cos(0.7 * p.y);
    source->SetVertexArray(vertices);
    auto target = Grid(24, 0.0);
    // The thread count is a global OpenMP setting, so it is put back after the run for the tests
    // that follow.
    auto run = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        auto diffs = Check(0.1, source, target, 2);
        omp_set_num_threads(before);
        return diffs;
    };
    // In the same order too: a serial pass's, the vertices' reports first.
    const auto one = run(1);
    // Thread scheduling differs from run to run, so the comparison is repeated. The minimum size
    // keeps it from passing on an almost empty list.
    for (int pass = 0; pass < 3; ++pass) {
        const auto eight = run(8);
        ASSERT_GT(one.size(), 100u);
        ASSERT_EQ(one.size(), eight.size());
        for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(Key(one[i]), Key(eight[i])) << pass << ", report " << i;
    }
}

TEST(MeshDistanceCheck, BadIndicesAndEmptyTargets)
{
    auto target = Grid(2, 0.0);
    // A source triangle naming a vertex beyond its array: out_of_range, nothing appended.
    auto broken = MakeMesh({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{{0, 1, 3}}});
    // One list serves all calls of this test, so each later check for emptiness also covers the
    // calls before it.
    std::vector<MeshDiff> diffs;
    EXPECT_THROW(Ky::CheckMeshDist(0.1, broken, target, 1, diffs), std::out_of_range);
    EXPECT_TRUE(diffs.empty());
    // Reports naming vertices or triangles beyond the arrays.
    EXPECT_THROW(MeshDiff(9, 0, 1.0).GetSrcPoint(target), std::out_of_range);
    // Grid(2) has vertices 0 to 8, so 9 is the first index beyond them. Here only the second end
    // is wrong, which must be noticed too.
    EXPECT_THROW(MeshDiff(0, 9, 0, 0.5, 1.0).GetSrcPoint(target), std::out_of_range);
    EXPECT_THROW(MeshDiff(0, 99, 1.0).GetDstPoint(target, target), std::out_of_range);
    // A target without triangles cannot measure a point.
    auto empty = MakeMesh({{0, 0, 0}}, {});
    // With 0 samples the vertices alone are measured, and that is enough to meet the empty target.
    // The message is compared as well as the type.
    try {
        Ky::CheckMeshDist(0.1, target, empty, 0, diffs);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Tree is empty");
    }
    EXPECT_TRUE(diffs.empty());
    // Nothing to measure is no failure.
    Ky::CheckMeshDist(0.1, empty, empty, 1, diffs);
    // The source's only vertex belongs to no triangle, so it is never measured and the empty
    // target does no harm.
    EXPECT_TRUE(diffs.empty());
}

}  // namespace
