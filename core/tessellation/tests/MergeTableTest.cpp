/*
 * Tests the merging of indices into groups: merges are applied in order, each group must answer
 * with its smallest index, and once the table is normalized every parent read must be that root
 * itself.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kytessellation/MergeTable.h"

using Ky::MergeTable;

TEST(MergeTable, GroupsKeepTheirSmallestIndex)
{
    struct Case {
        std::vector<std::pair<size_t, size_t>> merges;
        std::vector<size_t> roots;  // Find(i) for i = 0, 1, ...
    };
    const Case cases[] = {
        {{{5, 3}, {3, 9}}, {0, 1, 2, 3, 4, 3, 6, 7, 8, 3}},
        {{{2, 7}, {7, 4}}, {0, 1, 2, 3, 2, 5, 6, 2}},  // 7 sits under 2 already: the walk goes on with (4, 2)
        {{{1, 1}}, {0, 1}},
        {{{0, 4}, {6, 5}, {5, 4}}, {0, 1, 2, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MergeTable table;
        // Starting with two entries makes merges such as (5, 3) reach past the end.
        table.Resize(2);
        for (auto [a, b] : c.merges) table.Merge(a, b);
        ASSERT_GE(table.Size(), c.roots.size());  // a merge beyond the table grows it
        for (size_t i = 0; i < c.roots.size(); ++i) EXPECT_EQ(table.Find(i), c.roots[i]) << i;
        table.Normalize();
        EXPECT_TRUE(table.IsNormalized());
        for (size_t i = 0; i < c.roots.size(); ++i) EXPECT_EQ(table.Parent(i), c.roots[i]);
    }
}

TEST(MergeTable, ParentsAreOnlyEverSmallerAndFlagsFollowMerges)
{
    MergeTable table;
    EXPECT_TRUE(table.IsNormalized());
    table.Resize(4);
    table.Resize(2);  // never shrinks
    EXPECT_EQ(table.Size(), 4u);
    table.Merge(3, 1);
    EXPECT_FALSE(table.IsNormalized());
    table.Merge(2, 0);
    // Joins the groups {1, 3} and {0, 2}. Index 3 hung under 1, so its root must now be 0, and
    // Parent(3), read after Root(3), must name 0 directly.
    table.Merge(3, 2);
    for (size_t i = 0; i < table.Size(); ++i) EXPECT_LE(table.Parent(i), i);
    EXPECT_EQ(table.Root(3), 0u);
    EXPECT_EQ(table.Parent(3), 0u);
}
