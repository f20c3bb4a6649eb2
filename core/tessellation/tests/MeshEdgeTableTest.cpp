/*
 * Tests two tables over the sides of a mesh's triangles. The first sorts all sides by vertex pair
 * and is checked for order, neighbour links and speed. The second changes the mesh while keeping
 * its own records in step: it divides an edge at a new vertex or flips the diagonal between two
 * triangles. Its tests copy the triangles beforehand, run one operation, and compare mesh, lookup
 * map and the records of divided, moved and flipped sides with that copy. A derived table notes
 * the callbacks along the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <string>

#include "MeshToolsFixture.h"
#include "kytessellation/KyaMeshEdgeTable.h"

using Ky::KyaMeshEdgeTable;
using Ky::KyaMeshEdgeTableForDivide;
using KyMeshToolsTest::MakeMesh;
using KyMeshToolsTest::TriangleIndex;
using DEdge = KyaMeshEdgeTableForDivide::Edge;

namespace {

std::vector<ON_3dPoint> Points(std::size_t n)
{
    std::vector<ON_3dPoint> p;
    for (std::size_t i = 0; i < n; ++i) p.emplace_back(double(i), double(i * i % 7), 0.0);
    return p;
}

// Per key: how many sides walk it forwards and backwards.
std::map<std::uint64_t, std::pair<int, int>> KeyCounts(KyaMeshEdgeTable const& table)
{
    std::map<std::uint64_t, std::pair<int, int>> counts;
    // The walk follows the sorted order and ends at the null that GetNextEdge returns behind the
    // last side.
    for (auto const* e = table.GetFrontEdge(); e; e = table.GetNextEdge(*e))
        (e->IsReverse() ? counts[e->m_key].second : counts[e->m_key].first)++;
    return counts;
}

}  // namespace

TEST(MeshEdgeTable, SortsTheSidesOfEveryTriangleByVertexPair)
{
    // A mesh without triangles has no first or last side, and both queries give null.
    EXPECT_EQ(KyaMeshEdgeTable(MakeMesh({}, {})).GetFrontEdge(), nullptr);
    EXPECT_EQ(KyaMeshEdgeTable(MakeMesh({}, {})).GetBackEdge(), nullptr);

    boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh());
    ASSERT_TRUE(box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3))));
    const KyaMeshEdgeTable table(box);
    // A box has 12 triangles with 3 sides each. Sides are not merged, so an edge between two
    // triangles appears twice.
    ASSERT_EQ(table.GetSortedEdges().size(), 36u);
    std::uint64_t last = 0;
    std::size_t walked = 0;
    for (auto const* e = table.GetFrontEdge(); e; e = table.GetNextEdge(*e), ++walked) {
        EXPECT_LE(last, e->m_key);
        last = e->m_key;
        // m_position is the side's rank in the sorted order, which is how the table gets from a
        // side to its neighbours.
        EXPECT_EQ(e->m_position, walked);
        if (e->m_position > 0) {
            EXPECT_EQ(table.GetPrevEdge(*e)->m_position, e->m_position - 1);
        }
    }
    EXPECT_EQ(walked, 36u);
    EXPECT_EQ(table.GetPrevEdge(*table.GetFrontEdge()), nullptr);
    EXPECT_EQ(table.GetBackEdge()->m_position, 35u);
    // A closed, consistently wound mesh: every key twice, once each way.
    for (auto const& [key, count] : KeyCounts(table)) EXPECT_EQ(count, std::make_pair(1, 1)) << key;
    // Side j of triangle i runs from corner j to corner j + 1.
    const auto& tri = *box->GetVertexIndexArray();
    for (std::size_t i = 0; i < tri.size(); ++i)
        for (int j = 0; j < 3; ++j) {
            const auto& e = table.GetTriangleEdges()[i][j];
            EXPECT_EQ(e.GetTriangle(), i);
            // The key is the same for both directions of a pair, so the direction has to be read
            // from this flag.
            EXPECT_EQ(e.IsReverse(), tri[i].index[j] >= tri[i].index[(j + 1) % 3]);
            EXPECT_EQ(e.m_key,
                      Ky::MakeMeshEdgeKey(std::uint32_t(tri[i].index[j]), std::uint32_t(tri[i].index[(j + 1) % 3])));
        }

    // Equal indices make an edge flagged reversed.
    const KyaMeshEdgeTable degenerate(MakeMesh(Points(3), {{{1, 1, 2}}}));
    // Side 0 runs from 1 to 1. The flag is set for start >= end, not only for start > end, so such
    // a side counts as reversed.
    EXPECT_TRUE(degenerate.GetTriangleEdges()[0][0].IsReverse());
    EXPECT_EQ(degenerate.GetTriangleEdges()[0][0].m_key, (std::uint64_t(1) << 32) | 1u);
}

// A vertex of high valence sorts in n log n, and equal keys keep their slot order as a plain stable sort gives.
TEST(MeshEdgeTable, AFanAroundOneVertexSortsQuicklyAndStably)
{
    using KyMeshToolsTest::FanOrder;
    constexpr std::size_t kTriangles = 200'000;
    for (FanOrder order : {FanOrder::Forward, FanOrder::Reversed, FanOrder::Shuffled}) {
        SCOPED_TRACE(int(order));
        const auto fan = KyMeshToolsTest::MakeFan(kTriangles, order);
        // The clock starts after the fan is built, so only the table's constructor is timed. Each
        // triangle has two sides at the hub, 400,000 in all, and comparing them pairwise would
        // take far longer than the limit.
        const auto started = std::chrono::steady_clock::now();
        const KyaMeshEdgeTable table(fan);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);

        auto const& edges = table.GetTriangleEdges();
        // Slots number the sides triangle by triangle: slot 7 is side 1 of triangle 2, since 7 / 3
        // = 2 and 7 % 3 = 1.
        std::vector<std::size_t> expected(3 * kTriangles);
        std::iota(expected.begin(), expected.end(), std::size_t(0));
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t x, std::size_t y) {
            return edges[x / 3][x % 3].m_key < edges[y / 3][y % 3].m_key;
        });
        // The sorted list points into the table's own triangle edges, so comparing addresses also
        // tells sides with equal keys apart, which comparing keys could not.
        auto const& sorted = table.GetSortedEdges();
        ASSERT_EQ(sorted.size(), expected.size());
        // Mismatches are counted and checked once, so that a wrong order does not print up to
        // 600,000 failures.
        std::size_t mismatches = 0;
        for (std::size_t k = 0; k < sorted.size(); ++k)
            mismatches += sorted[k] != &edges[expected[k] / 3][expected[k] % 3] || sorted[k]->m_position != k;
        EXPECT_EQ(mismatches, 0u);
    }
}

namespace {

struct DivideCase {
    std::string name;
    std::vector<TriangleIndex> triangles;
    DEdge edge;
    bool divided;
    std::size_t triangleCount;
};

// Counts the triangles each divided triangle produced and checks the records against the mesh.
struct RecordingTable : KyaMeshEdgeTableForDivide {
    using KyaMeshEdgeTableForDivide::KyaMeshEdgeTableForDivide;
    std::vector<std::pair<std::size_t, std::size_t>> divisions;
    bool allowFlip = true;
    int flipAsked = 0;
    // Runs once for each triangle that is split. The divided triangle keeps its index and the
    // added one gets a new index, so both sets of sides must already carry the right triangle.
    void OnDevideTriangle(std::size_t divided, std::size_t added, std::array<Edge, 3> const& a,
                          std::array<Edge, 3> const& b) override
    {
        divisions.emplace_back(divided, added);
        EXPECT_EQ(a[0].GetTriangle(), divided);
        EXPECT_EQ(b[0].GetTriangle(), added);
    }
    // Stands in for the caller's veto on a flip. Counting the questions shows whether the table
    // refused by itself before asking.
    bool CanFlip(Edge const&, std::uint32_t, Edge const&, std::uint32_t, Edge const&, std::uint32_t, Edge const&,
                 std::uint32_t) override
    {
        ++flipAsked;
        return allowFlip;
    }
};

// The triangle's area normal's z, positive for counter-clockwise triangles in the xy plane.
double Winding(std::vector<ON_3dPoint> const& p, TriangleIndex const& t)
{
    return ON_CrossProduct(p[t.index[1]] - p[t.index[0]], p[t.index[2]] - p[t.index[0]]).z;
}

}  // namespace

TEST(MeshEdgeTableForDivide, DividesEveryTriangleOnTheEdgeAndRecordsTheHalves)
{
    // A square 0 1 2 3 split along 0-2, counter-clockwise; vertex 4 is the centre.
    const std::vector<ON_3dPoint> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}, {0.5, 0, 0}};
    const std::vector<TriangleIndex> two{{{0, 1, 2}}, {{0, 2, 3}}};
    // An edge is given as start, end and triangle. The vertex pair decides what is divided: all
    // triangles on it are split whichever side is named, so three triangles on 0-2 become six.
    const std::vector<DivideCase> cases{
        {"inner edge", two, DEdge(0, 2, 1), true, 4},
        {"inner edge named by its other side", two, DEdge(2, 0, 0), true, 4},
        {"border edge", two, DEdge(0, 1, 0), true, 3},
        {"no such edge", two, DEdge(1, 3, 0), false, 2},
        {"three triangles on one edge", {{{0, 1, 2}}, {{0, 2, 3}}, {{2, 0, 5}}}, DEdge(0, 2, 0), true, 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MakeMesh(square, c.triangles);
        // The table rewrites the mesh's index array in place, so the old triangles have to be
        // copied first.
        const auto before = *mesh->GetVertexIndexArray();
        RecordingTable table(mesh);
        // Vertex 5 is the midpoint of 0-1 and vertex 4 that of 0-2. Using 4 on the border edge
        // would make the triangle 0 4 2, which has no area and fails the winding check. The choice
        // hangs on the case's name, so renaming that case changes the test.
        const std::uint32_t middle = c.name == "border edge" ? 5 : 4;
        EXPECT_EQ(table.DevideEdge(c.edge, middle), c.divided);
        const auto& after = *mesh->GetVertexIndexArray();
        ASSERT_EQ(after.size(), c.triangleCount);
        EXPECT_EQ(table.divisions.size(), c.triangleCount - before.size());
        if (!c.divided) {
            EXPECT_EQ(after, before);
            continue;
        }
        // No triangle may use the undivided pair any more; a pair that is absent gives a range
        // starting at the end edge.
        EXPECT_EQ(table.GetSameEdgeRange(c.edge).first, table.GetEndEdge());
        for (auto const& [t, n] : table.divisions) {
            // Both parts keep the divided triangle's orientation and share the middle vertex.
            if (c.triangleCount != 6) {
                EXPECT_GT(Winding(square, after[t]), 0.0);
                EXPECT_GT(Winding(square, after[n]), 0.0);
            }
            // The parts have the new vertex and the corner opposite the divided edge in common.
            // Splitting 0 1 2 on 2-0 at 4 gives 2 4 1 and 4 0 1, which share 4 and 1.
            int shared = 0;
            for (std::size_t v : after[t].index)
                for (std::size_t w : after[n].index) shared += v == w;
            EXPECT_EQ(shared, 2);
        }
        // Each original side over the pair has a record of its two halves, and they meet at the new vertex.
        for (std::size_t t = 0; t < before.size(); ++t)
            for (int j = 0; j < 3; ++j) {
                // Records are looked up by the side as it was before the division, including its
                // old triangle index.
                const DEdge side(std::uint32_t(before[t].index[j]), std::uint32_t(before[t].index[(j + 1) % 3]),
                                 std::uint32_t(t));
                auto const* halves = table.GetDividedEdge(side);
                if (!side.IsSameEdge(c.edge)) {
                    EXPECT_EQ(halves, nullptr);
                    continue;
                }
                ASSERT_NE(halves, nullptr);
                // The halves keep the direction of the old side: triangle 1 walks 0 -> 2, so its
                // halves are 0 -> 4 and then 4 -> 2.
                EXPECT_EQ(halves->first.GetStart(), side.GetStart());
                EXPECT_EQ(halves->first.GetEnd(), middle);
                EXPECT_EQ(halves->second.GetStart(), middle);
                EXPECT_EQ(halves->second.GetEnd(), side.GetEnd());
                // The side after the divided one moved to the new triangle.
                const DEdge moved(std::uint32_t(before[t].index[(j + 1) % 3]),
                                  std::uint32_t(before[t].index[(j + 2) % 3]), std::uint32_t(t));
                auto const* relocated = table.GetRelocatedEdge(moved);
                ASSERT_NE(relocated, nullptr);
                EXPECT_TRUE(relocated->IsSameEdge(moved));
                EXPECT_EQ(relocated->GetTriangle(), halves->second.GetTriangle());
            }
        // The map and the per-triangle edges agree with the rewritten mesh.
        std::size_t entries = 0;
        for (auto it = table.GetBeginEdge(); it != table.GetEndEdge(); ++it) ++entries;
        // Each triangle has three entries, so stale or doubled ones left by the division would
        // show in the total.
        EXPECT_EQ(entries, 3 * after.size());
        for (std::size_t t = 0; t < after.size(); ++t)
            for (int j = 0; j < 3; ++j) {
                const DEdge& e = table.GetTriangle(t)[j];
                EXPECT_EQ(e, DEdge(std::uint32_t(after[t].index[j]), std::uint32_t(after[t].index[(j + 1) % 3]),
                                   std::uint32_t(t)));
                const auto [first, last] = table.GetSameEdgeRange(e);
                EXPECT_TRUE(std::any_of(first, last, [&](auto const& p) { return p.second == e.m_triangle; }));
            }
    }
}

TEST(MeshEdgeTableForDivide, FlipsOnlyBetweenTwoOppositelyWalkingTriangles)
{
    const std::vector<ON_3dPoint> p{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 1}, {0, 0, 1}};
    struct FlipCase {
        std::string name;
        std::vector<TriangleIndex> triangles;
        DEdge edge;
        bool flipped;
        int asked;
    };
    // The table asks CanFlip only if exactly two triangles walk the edge in opposite directions
    // and the new diagonal is not in the mesh yet. In the case with the extra triangle 1 3 4, the
    // pair 1-3 is already taken, so the count stays 0. Only the refused case is asked and still
    // not flipped.
    const std::vector<FlipCase> cases{
        {"inner", {{{0, 1, 2}}, {{0, 2, 3}}}, DEdge(0, 2, 0), true, 1},
        {"border", {{{0, 1, 2}}, {{0, 2, 3}}}, DEdge(0, 1, 0), false, 0},
        {"non-manifold", {{{0, 1, 2}}, {{0, 2, 3}}, {{2, 0, 5}}}, DEdge(0, 2, 0), false, 0},
        {"same orientation", {{{0, 1, 2}}, {{0, 1, 3}}}, DEdge(0, 1, 0), false, 0},
        {"diagonal exists", {{{0, 1, 2}}, {{0, 2, 3}}, {{1, 3, 4}}}, DEdge(0, 2, 0), false, 0},
        {"refused", {{{0, 1, 2}}, {{0, 2, 3}}}, DEdge(0, 2, 0), false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MakeMesh(p, c.triangles);
        const auto before = *mesh->GetVertexIndexArray();
        RecordingTable table(mesh);
        table.allowFlip = c.name != "refused";
        EXPECT_EQ(table.Flip(c.edge), c.flipped);
        EXPECT_EQ(table.flipAsked, c.asked);
        const auto& after = *mesh->GetVertexIndexArray();
        if (!c.flipped) {
            EXPECT_EQ(after, before);
            // A flip that did not happen must leave no record behind either.
            EXPECT_EQ(table.GetFlippedEdge(DEdge(0, 2, 1)), nullptr);
            continue;
        }
        // Triangle 1 walks 0 -> 2 (s = 0, l = 2, opposite p = 3); triangle 0 walks 2 -> 0 (opposite q = 1).
        EXPECT_EQ(after[1], (TriangleIndex{{3, 1, 2}}));
        EXPECT_EQ(after[0], (TriangleIndex{{1, 3, 0}}));
        EXPECT_GT(Winding(p, after[0]), 0.0);
        EXPECT_GT(Winding(p, after[1]), 0.0);
        ASSERT_NE(table.GetFlippedEdge(DEdge(0, 2, 1)), nullptr);
        // The old diagonal maps to the new one within the same triangle: 0 -> 2 of triangle 1
        // became 3 -> 1 of triangle 1.
        EXPECT_EQ(*table.GetFlippedEdge(DEdge(0, 2, 1)), DEdge(3, 1, 1));
        ASSERT_NE(table.GetFlippedEdge(DEdge(2, 0, 0)), nullptr);
        EXPECT_EQ(*table.GetFlippedEdge(DEdge(2, 0, 0)), DEdge(1, 3, 0));
        ASSERT_NE(table.GetRelocatedEdge(DEdge(1, 2, 0)), nullptr);
        // Two outer sides change owner. Triangle 1 is now 3 1 2 and has taken 1 -> 2 from triangle
        // 0, which is now 1 3 0 and has taken 3 -> 0 in return.
        EXPECT_EQ(*table.GetRelocatedEdge(DEdge(1, 2, 0)), DEdge(1, 2, 1));
        ASSERT_NE(table.GetRelocatedEdge(DEdge(3, 0, 1)), nullptr);
        EXPECT_EQ(*table.GetRelocatedEdge(DEdge(3, 0, 1)), DEdge(3, 0, 0));
        EXPECT_EQ(table.GetSameEdgeRange(DEdge(0, 2, 0)).first, table.GetEndEdge());
        EXPECT_EQ(
            std::distance(table.GetSameEdgeRange(DEdge(1, 3, 0)).first, table.GetSameEdgeRange(DEdge(1, 3, 0)).second),
            2);
        EXPECT_EQ(table.GetOppositeVertex(DEdge(3, 1, 1)), 2u);
        // Flipping back restores the first diagonal.
        EXPECT_TRUE(table.Flip(DEdge(1, 3, 0)));
        EXPECT_EQ(table.GetSameEdgeRange(DEdge(1, 3, 0)).first, table.GetEndEdge());
    }
}

TEST(MeshEdgeTableForDivide, OppositeVertexNeedsAnEdgeOfTheTriangle)
{
    auto mesh = MakeMesh(Points(5), {{{0, 1, 2}}});
    KyaMeshEdgeTableForDivide table(mesh);
    // The result is the corner that is not on the given side: 0 for the side 1 -> 2 of triangle 0
    // 1 2.
    EXPECT_EQ(table.GetOppositeVertex(DEdge(1, 2, 0)), 0u);
    EXPECT_EQ(table.GetOppositeVertex(DEdge(2, 0, 0)), 1u);
    // Vertices 3 and 4 exist in the mesh but are no corners of triangle 0. Triangle 7 does not
    // exist at all, and since std::out_of_range is not a std::runtime_error, the two checks tell
    // these failures apart.
    EXPECT_THROW(table.GetOppositeVertex(DEdge(3, 4, 0)), std::runtime_error);
    EXPECT_THROW(table.GetOppositeVertex(DEdge(0, 1, 7)), std::out_of_range);
}
