#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kyhlr/HLRCoincidentPoints.h"

using namespace KyHLR;

namespace {

// Triangles that use every point.
Ky::KyaMeshPrimitive::TriangleArray usingAll(std::size_t points)
{
    Ky::KyaMeshPrimitive::TriangleArray triangles;
    for (std::size_t i = 0; i + 2 < points; i += 3) triangles.push_back({{i, i + 1, i + 2}});
    if (points % 3) triangles.push_back({{points - 1, points - 1, points - 1}});
    return triangles;
}

}  // namespace

// Copies a fraction of the merge distance apart, their midpoints swept along each axis over a thousand merge
// distances (so that some pairs straddle whatever grid the search files points in), each pair far from the others.
TEST(HLRCoincidentPoints, CopiesStandForOnePointWhereverTheyLie)
{
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        int const across = (axis + 1) % 3;
        double const distance = HLRCoincidentPoints::kRelativeDistance * std::sqrt(3.0);  // box (0,0,0)-(1,1,1)
        Ky::KyaMeshPrimitive::VertexArray points = {{0, 0, 0}, {1, 1, 1}};
        int const pairs = 2000;
        for (int k = 0; k < pairs; ++k) {
            ON_3dPoint mid(0.25, 0.5, 0.75);
            mid[axis] += 0.5 * distance * k;
            mid[across] += 10 * distance * k;
            for (double side : {-0.3, 0.3}) {
                ON_3dPoint p = mid;
                p[axis] += side * distance;
                points.push_back(p);
            }
        }
        HLRCoincidentPoints coincident;
        std::vector<std::uint32_t> const& standsFor = coincident.representatives(points, usingAll(points.size()));
        ASSERT_EQ(standsFor.size(), points.size());
        int merged = 0;
        for (std::uint32_t i = 2; i < points.size(); i += 2) {
            EXPECT_EQ(standsFor[i], i);
            merged += standsFor[i + 1] == i;
        }
        EXPECT_EQ(merged, pairs);
    }
}

// The first used copy stands for the others, and for points a chain of short steps joins to it; points no triangle
// uses and points with a coordinate that is not finite stand for themselves and do not widen the box.
TEST(HLRCoincidentPoints, TheFirstUsedFiniteCopyStands)
{
    double const nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    double const distance = HLRCoincidentPoints::kRelativeDistance * 1.0;  // box (0,0,0)-(1,0,0)
    Ky::KyaMeshPrimitive::VertexArray const points = {
        {0.5, 0, 0},                   // 0: unused
        {1e6, 1e6, 1e6},               // 1: unused, far
        {0, 0, 0},                     // 2
        {1, 0, 0},                     // 3
        {0.5, 3.7e-16, 0},             // 4: the first used copy
        {nan, 0, 0},                   // 5
        {0.5, 6.9e-16, 9.1e-16},       // 6
        {inf, 0, 0},                   // 7
        {0.5 + 0.9 * distance, 0, 0},  // 8: within the distance of 4
        {0.5 + 1.8 * distance, 0, 0},  // 9: beyond it, but within the distance of 8
        {0, 0, 1e-20},                 // 10: a copy of 2
        {0.5 + 3.0 * distance, 0, 0},  // 11: beyond 9
    };
    Ky::KyaMeshPrimitive::TriangleArray const triangles = {{{2, 3, 4}}, {{5, 6, 7}}, {{8, 9, 10}}, {{11, 11, 11}}};
    HLRCoincidentPoints coincident;
    std::vector<std::uint32_t> const& standsFor = coincident.representatives(points, triangles);
    std::vector<std::uint32_t> const expected = {0, 1, 2, 3, 4, 5, 4, 7, 4, 4, 2, 11};
    EXPECT_EQ(standsFor, expected);
    // A part of one used point has nothing to share.
    EXPECT_EQ(coincident.representatives(points, {{{4, 4, 4}}}),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}
