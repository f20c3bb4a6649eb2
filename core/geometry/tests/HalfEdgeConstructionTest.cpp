/*
 * Builds half-edge structures from small triangle lists and from a torus of a million triangles,
 * and checks their links and reported lists. The table test runs the triangle form, then
 * Invariants and the case's own check, and at last compares the twins with those of the polygon
 * form. Such comparisons work by index, because half-edges are numbered by kept triangle and
 * corner: half-edge 3 starts at the first corner of the second kept triangle. The remaining tests
 * cover the id form, refused input and independence from the thread count.
 */
#include <gtest/gtest.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "kygeometry/PolygonConversion.h"

namespace {

namespace D = Ky::DoublyConnectedEdgeList;
using Ky::Polygon::IndexFactory;
using Ky::Polygon::TriangleFactory;
using KyTest::Triangles;

// The invariants of a half-edge structure; an empty string when they hold.
template <class Traits>
std::string Invariants(D::Factory<Traits> const& f)
{
    // The first broken rule ends the check, and its text names the place, so later loops may rely
    // on what earlier ones saw.
    for (size_t i = 0; i < f.vertices.size(); ++i) {
        auto const* v = f.vertices[i];
        if (v->index != i) return "vertex index";
        // A null incident is allowed, since a point that no kept triangle uses still has a vertex.
        if (v->incident && v->incident->origin != v) return "incident of vertex " + std::to_string(i);
    }
    for (size_t i = 0; i < f.halfEdges.size(); ++i) {
        auto const* h = f.halfEdges[i];
        if (h->index != i) return "half-edge index";
        if (h->next->prev != h || h->prev->next != h) return "cycle at " + std::to_string(i);
        if (h->next->face != h->face) return "face at " + std::to_string(i);
        if (h->twin) {
            if (h->twin->twin != h) return "twin of twin at " + std::to_string(i);
            // Twins run opposite ways: if h goes from A to B, its twin starts at B and the
            // half-edge after the twin starts at A.
            if (h->twin->origin != h->next->origin || h->twin->next->origin != h->origin)
                return "twin direction at " + std::to_string(i);
            if (h->twin->face == h->face) return "twin in own face at " + std::to_string(i);
        }
    }
    for (size_t i = 0; i < f.faces.size(); ++i) {
        auto const* face = f.faces[i];
        if (face->index != i) return "face index";
        // Polygon faces name their first half-edge outer and triangle faces name it edge; the
        // requires test picks the member that exists, so one template serves both forms.
        auto const* h = [&] {
            if constexpr (requires { face->outer; })
                return face->outer;
            else
                return face->edge;
        }();
        // Three steps must lead back to h. This holds for the polygon form too, as the tests feed
        // it triangles.
        if (h->face != face || h->next->next->next != h) return "face cycle " + std::to_string(i);
    }
    return {};
}

// Lists twins as plain numbers, with -1 for a border half-edge, so that structures with different
// traits or from different runs can be compared.
template <class Traits>
std::vector<long> TwinIndices(D::Factory<Traits> const& f)
{
    std::vector<long> twins;
    for (auto const* h : f.halfEdges) twins.push_back(h->twin ? long(h->twin->index) : -1L);
    return twins;
}

// Tetrahedron over corners a, b, c, d with outward triangles.
void Tetrahedron(Triangles& t, size_t a, size_t b, size_t c, size_t d)
{
    t.push_back({{a, c, b}});
    t.push_back({{a, b, d}});
    t.push_back({{b, c, d}});
    t.push_back({{a, d, c}});
}

// Both tetrahedra contain the edge 0-1, so four half-edges lie on it, two in each direction, and a
// twin could be taken from the wrong surface.
Triangles TwoTetrahedra()
{
    Triangles t;
    Tetrahedron(t, 0, 1, 2, 3);
    Tetrahedron(t, 0, 1, 4, 5);
    return t;
}

// One row of the table: the mesh to build and what must come out of it. The number of points may
// exceed the corners in use.
struct Case {
    const char* name;
    Triangles triangles;
    size_t points;
    // Contents of the non-manifold list before the call, which show that the call adds to the list
    // instead of clearing it.
    std::vector<size_t> nonManifoldBefore;
    // The expected result, checked on the built structure with the outputs.
    std::function<void(TriangleFactory const&, std::vector<size_t> const& degenerate,
                       std::vector<size_t> const& nonManifold)>
        check;
};

// Counts half-edges, not edges, so one shared edge gives 2.
size_t TwinCount(TriangleFactory const& f)
{
    return static_cast<size_t>(std::count_if(f.halfEdges.begin(), f.halfEdges.end(), [](auto* h) { return h->twin; }));
}

}  // namespace

TEST(HalfEdgeConstruction, FixturesKeepTheInvariants)
{
    Triangles tetraWithFin;
    Tetrahedron(tetraWithFin, 0, 1, 2, 3);
    tetraWithFin.push_back({{0, 1, 4}});

    const std::vector<Case> cases = {
        {"shared edge",
         {{{0, 1, 2}}, {{2, 1, 3}}},
         4,
         {},
         [](auto const& f, auto const&, auto const&) {
             EXPECT_EQ(TwinCount(f), 2u);
             EXPECT_EQ(f.halfEdges[1]->twin, f.halfEdges[3]);  // 1 -> 2 and 2 -> 1
         }},
        {"reversed neighbour",
         {{{0, 1, 2}}, {{1, 2, 3}}},
         4,
         {},
         [](auto const& f, auto const&, auto const&) { EXPECT_EQ(TwinCount(f), 0u); }},
        {"degenerate triangle",
         {{{0, 1, 2}}, {{5, 5, 7}}, {{2, 1, 3}}},
         8,
         {},
         [](auto const& f, auto const& degenerate, auto const&) {
             // The list held 99 before the call, so this also shows that the degenerate list is
             // replaced. The entry is the triangle's place in the input, not a face number.
             EXPECT_EQ(degenerate, (std::vector<size_t>{1}));
             ASSERT_EQ(f.faces.size(), 2u);
             EXPECT_EQ(f.halfEdges.size(), 6u);
             EXPECT_EQ(f.faces[1]->edge->origin->index, 2u);  // the third triangle is face 1
             // All 8 points become vertices although the kept triangles use just 0 to 3; vertex 5
             // belongs to the dropped triangle and has no incident half-edge.
             EXPECT_EQ(f.vertices.size(), 8u);
             EXPECT_EQ(f.vertices[5]->incident, nullptr);
             EXPECT_EQ(TwinCount(f), 2u);
         }},
        {"fin",
         {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}},
         5,
         {},
         [](auto const& f, auto const&, auto const& nonManifold) {
             // Edge 0-1 carries 0 -> 1 twice and 1 -> 0 once. With no closed surface to decide the
             // pair, all three stay without a twin, and the edge is not reported.
             EXPECT_EQ(TwinCount(f), 0u);
             EXPECT_TRUE(nonManifold.empty());
         }},
        {"closed surroundings",
         tetraWithFin,
         5,
         {},
         [](auto const& f, auto const&, auto const&) {
             // Half-edges 0 to 11 are the tetrahedron's and 12 to 14 the fin's. The tetrahedron
             // pairs up along 0-1 although the fin also runs 0 -> 1.
             for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(f.halfEdges[i]->twin) << i;
             for (size_t i = 12; i < 15; ++i) EXPECT_FALSE(f.halfEdges[i]->twin) << i;
         }},
        {"two closed surfaces touching along an edge",
         TwoTetrahedra(),
         6,
         {7, 0},
         [](auto const& f, auto const&, auto const& nonManifold) {
             ASSERT_EQ(f.halfEdges.size(), 24u);
             for (auto const* h : f.halfEdges) {
                 ASSERT_TRUE(h->twin) << h->index;
                 // Faces 0 to 3 are the first tetrahedron and 4 to 7 the second, so index / 4
                 // names the surface: face 5 gives 1 and must not be twinned with face 2, which
                 // gives 0.
                 EXPECT_EQ(h->face->index / 4, h->twin->face->index / 4) << h->index;
             }
             // Appended to what was there, sorted and without repeats.
             EXPECT_EQ(nonManifold, (std::vector<size_t>{0, 1, 7}));
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ON_3dPoint> points;
        // x is the point's own index, so no two points coincide.
        for (size_t i = 0; i < c.points; ++i) points.emplace_back(double(i), double(i * i % 7), double(i % 3));
        auto mesh = KyTest::MakeMesh(points, c.triangles);
        std::vector<size_t> degenerate = {99}, nonManifold = c.nonManifoldBefore;
        std::vector<std::pair<size_t, size_t>> pairs = {{3, 4}};
        auto f = Ky::Polygon::ConvertTriPolygon(mesh, degenerate, nonManifold, pairs);
        ASSERT_TRUE(f);
        EXPECT_EQ(Invariants(*f), "");
        // The pair put in beforehand must survive alone: none of these meshes adds to the list or
        // clears it.
        EXPECT_EQ(pairs, (std::vector<std::pair<size_t, size_t>>{{3, 4}}));
        // The std::string makes this compare characters; two bare literals would compare
        // addresses.
        if (c.name != std::string("degenerate triangle")) {
            EXPECT_TRUE(degenerate.empty());
        }
        EXPECT_EQ(f->vertices.size(), c.points);
        c.check(*f, degenerate, nonManifold);
        // The polygon form builds the same links.
        auto polygon = Ky::Polygon::ConvertPolygon(mesh);
        ASSERT_TRUE(polygon);
        EXPECT_EQ(Invariants(*polygon), "");
        EXPECT_EQ(TwinIndices(*polygon), TwinIndices(*f));
        EXPECT_TRUE(polygon->faces.empty() || polygon->faces[0]->inners.empty());
    }
}

TEST(HalfEdgeConstruction, EmptyListsAndTheIdForm)
{
    // Points without triangles are valid input and give vertices alone, not a failed conversion.
    auto empty = Ky::Polygon::ConvertTriPolygon(KyTest::MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)}, {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->vertices.size(), 2u);
    EXPECT_EQ(empty->vertices[1]->incident, nullptr);
    EXPECT_TRUE(empty->halfEdges.empty() && empty->faces.empty());
    EXPECT_TRUE(Ky::Polygon::ConvertTriPolygonIndex({}));

    // Only the ids used by kept triangles become vertices, in order of first use.
    const Triangles t = {{{30, 10, 20}}, {{7, 7, 99}}, {{20, 10, 40}}};
    std::vector<size_t> degenerate;
    auto f = Ky::Polygon::ConvertTriPolygonIndex(t, degenerate);
    ASSERT_TRUE(f);
    EXPECT_EQ(Invariants(*f), "");
    std::vector<size_t> ids;
    // In the id form a vertex's point holds the caller's id, while its index counts from 0: id 40
    // sits at index 3.
    for (auto const* v : f->vertices) ids.push_back(v->point);
    EXPECT_EQ(ids, (std::vector<size_t>{30, 10, 20, 40}));
    EXPECT_EQ(degenerate, (std::vector<size_t>{1}));
    EXPECT_EQ(f->halfEdges[1]->twin, f->halfEdges[3]);  // 10 -> 20 and 20 -> 10
}

TEST(HalfEdgeConstruction, CornersOutsideThePointsAndWideIdsFail)
{
    // Three points allow corners 0 to 2, so corner 3 is just out of range.
    auto mesh = KyTest::MakeMesh({ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)}, {{{0, 1, 3}}});
    EXPECT_FALSE(Ky::Polygon::ConvertTriPolygon(mesh));
    EXPECT_FALSE(Ky::Polygon::ConvertPolygon(mesh));
    EXPECT_FALSE(Ky::Polygon::ConvertTriPolygon(nullptr));
    // 2^32 + 1 would share its key with id 1.
    const size_t wide = (size_t{1} << 32) + 1;
    EXPECT_FALSE(Ky::Polygon::ConvertTriPolygonIndex({{{0, 1, 2}}, {{2, wide, 0}}}));
    // The largest id that fits in 32 bits is still accepted.
    EXPECT_TRUE(Ky::Polygon::ConvertTriPolygonIndex({{{0, 1, 2}}, {{2, (size_t{1} << 32) - 1, 0}}}));
}

TEST(HalfEdgeConstruction, TorusIsFullyTwinnedWithTheSamePairsOnOneAndEightThreads)
{
    auto torus = KyTest::ReadTorus();
    if (!torus) GTEST_SKIP() << "big-mesh-v4.3dm absent";
    ASSERT_EQ(torus->GetVertexIndexArray()->size(), 1000000u);
    std::vector<long> pairs[2];
    const int threads[2] = {1, 8};
    for (int run = 0; run < 2; ++run) {
        // The TBB limit ends with the loop body, whereas the OpenMP setting outlives it and has to
        // be put back by hand.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads[run]));
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads[run]);
        auto f = Ky::Polygon::ConvertTriPolygon(torus);
        // Restored before the assertions, because a failing ASSERT leaves the test at once and
        // would pass the changed thread count on to later tests.
        omp_set_num_threads(before);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->halfEdges.size(), 3000000u);
        EXPECT_EQ(Invariants(*f), "");
        pairs[run] = TwinIndices(*f);
        // No -1 means no border: the torus is closed.
        EXPECT_EQ(std::count(pairs[run].begin(), pairs[run].end(), -1L), 0);
    }
    EXPECT_TRUE(pairs[0] == pairs[1]);
    // The id form over the same triangles pairs the same half-edges.
    auto ids = Ky::Polygon::ConvertTriPolygonIndex(*torus->GetVertexIndexArray());
    ASSERT_TRUE(ids);
    // The id form may number vertices differently, but twin indices depend on triangle order, so
    // they can be compared directly.
    EXPECT_TRUE(TwinIndices(*ids) == pairs[0]);
}
