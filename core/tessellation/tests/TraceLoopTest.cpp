#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MeshToolsFixture.h"
#include "kygeometry/TraceLoop.h"

using KyMeshToolsTest::TriangleIndex;
using Loop = std::vector<std::size_t>;

namespace {

// The loop rotated to start at its smallest vertex, so that loops compare whatever their start.
Loop Canonical(Loop loop)
{
    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
    return loop;
}

std::vector<Loop> Sorted(std::vector<Loop> loops)
{
    for (Loop& l : loops) l = Canonical(l);
    std::sort(loops.begin(), loops.end());
    return loops;
}

// A ring of n quads between an inner and an outer polygon (inner i, outer n + i), counter-clockwise.
std::vector<TriangleIndex> Annulus(std::size_t n)
{
    std::vector<TriangleIndex> t;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        t.push_back({{i, n + i, n + j}});
        t.push_back({{i, n + j, j}});
    }
    return t;
}

}  // namespace

TEST(TraceLoop, FindsEveryBorderInTheTrianglesOrientation)
{
    struct Case {
        std::string name;
        std::vector<TriangleIndex> triangles;
        std::vector<Loop> loops;
    };
    // Two fans touching only at vertex 0: (0 1 2) (0 2 3) and (0 4 5) (0 5 6).
    const std::vector<Case> cases{
        {"empty", {}, {}},
        {"one triangle", {{{0, 1, 2}}}, {{0, 1, 2}}},
        {"two triangles", {{{0, 1, 2}}, {{0, 2, 3}}}, {{0, 1, 2, 3}}},
        {"touching at a vertex", {{{0, 1, 2}}, {{2, 3, 4}}}, {{0, 1, 2}, {2, 3, 4}}},
        {"touching fans", {{{0, 1, 2}}, {{0, 2, 3}}, {{0, 4, 5}}, {{0, 5, 6}}}, {{0, 1, 2, 3}, {0, 4, 5, 6}}},
        // Outer loop counter-clockwise 4 5 6 7, the hole's loop clockwise 0 3 2 1.
        {"annulus", Annulus(4), {{0, 3, 2, 1}, {4, 5, 6, 7}}},
        {"closed tetrahedron", {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Loop> loops{{99, 98}};
        EXPECT_TRUE(Ky::TraceLoopFromTriangleArray(c.triangles, loops));
        ASSERT_FALSE(loops.empty());
        EXPECT_EQ(loops.front(), (Loop{99, 98}));
        loops.erase(loops.begin());
        EXPECT_EQ(Sorted(loops), Sorted(c.loops));
    }
}
