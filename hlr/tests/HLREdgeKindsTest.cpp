#include <gtest/gtest.h>

#include "kyhlr/HLREdgeKinds.h"

using K = KyHLR::HLREdgeKinds;

TEST(HLREdgeKinds, MasksAreTheOrOfTheirBits)
{
    struct Row {
        int mask, bits, value;
    };
    Row const rows[] = {
        {K::VISIBLE_MASK, K::VISIBLE_EDGE, 0x080},
        {K::SILHOUETTE_MASK, K::LEFT_FACE_FRONT | K::RIGHT_FACE_FRONT | K::BOUNDARY_EDGE, 0x013},
        {K::CONVEX_TEND_EDGE_MASK, K::CONVEX_TEND_EDGE | K::CONVEX_SHARP_EDGE, 0x024},
        {K::CONCAVE_TEND_EDGE_MASK, K::CONCAVE_TEND_EDGE | K::CONCAVE_SHARP_EDGE, 0x048},
        {K::SHARP_EDGE_MASK, K::CONVEX_SHARP_EDGE | K::CONCAVE_SHARP_EDGE, 0x060},
        {K::CONVEX_SHARP_EDGE_MASK, K::CONVEX_SHARP_EDGE, 0x020},
        {K::CONCAVE_SHARP_EDGE_MASK, K::CONCAVE_SHARP_EDGE, 0x040},
        {K::VISIBLE_SILHOUETTE_MASK, K::SILHOUETTE_MASK | K::VISIBLE_EDGE, 0x093},
        {K::VISIBLE_SHARP_EDGE_MASK, K::SHARP_EDGE_MASK | K::VISIBLE_EDGE, 0x0E0},
        {K::VISIBLE_CONVEX_SHARP_EDGE_MASK, K::CONVEX_SHARP_EDGE | K::VISIBLE_EDGE, 0x0A0},
        {K::VISIBLE_CONCAVE_SHARP_EDGE_MASK, K::CONCAVE_SHARP_EDGE | K::VISIBLE_EDGE, 0x0C0},
        {K::VISIBLE_FREE_EDGE_MASK, K::FREE_EDGE | K::VISIBLE_EDGE, 0x280},
        {K::VISIBLE_DIMENSION_LINE_MASK, K::DIMENSION_LINE | K::VISIBLE_EDGE, 0x480},
        {K::OUTER_SILHOUETTE_EDGE_MASK, 0x100, 0x100},
        {K::FREE_EDGE_MASK, K::FREE_EDGE, 0x200},
        {K::DIMENSION_LINE_MASK, K::DIMENSION_LINE, 0x400},
        {K::ALL_MASK, K::SILHOUETTE_MASK | K::SHARP_EDGE_MASK | K::FREE_EDGE | K::DIMENSION_LINE, 0x673},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(r.mask, r.bits);
        EXPECT_EQ(r.mask, r.value);
        EXPECT_EQ(K::NO_TYPE & r.mask, 0);
    }
    // The tend bits, the visible bit and the outer-outline bit make no line by themselves.
    EXPECT_EQ(K::ALL_MASK & (K::CONVEX_TEND_EDGE | K::CONCAVE_TEND_EDGE | K::VISIBLE_EDGE | 0x100), 0);
}
