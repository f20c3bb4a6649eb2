/*
 * Checks the tree of Bezier pieces a NURBS curve builds on request, keeps, and drops when it
 * changes. The tests share one cubic with a double knot and walk its tree along the leaf links,
 * comparing domains and points with the curve itself. Node pointers stay usable only until the
 * curve releases its tree, so tests that modify the curve ask for the tree again. The last test
 * hooks the release through a derived class that takes over the pieces.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "opennurbs.h"

namespace {

// Clamped cubic with 5 spans, one of them empty (a double knot).
ON_NurbsCurve FiveSpans()
{
    // Order 4 with 9 control points takes 4 + 9 - 2 = 11 knots. The repeated 2 makes a zero-length
    // interval that gets no leaf, so the leaves are [0,1], [1,2], [2,3], [3,4] and [4,5].
    ON_NurbsCurve c(3, false, 4, 9);
    const double knot[11] = {0, 0, 0, 1, 2, 2, 3, 4, 5, 5, 5};
    for (int i = 0; i < 11; i++) c.m_knot[i] = knot[i];
    for (int i = 0; i < 9; i++) c.SetCV(i, ON_3dPoint(i, (i % 3) - 1.0, 0.5 * i * i));
    return c;
}

std::vector<const ON_CurveTreeNode*> Leaves(const ON_CurveTreeNode* root)
{
    std::vector<const ON_CurveTreeNode*> out;
    for (const ON_CurveTreeNode* n = root->FirstLeaf(); n; n = n->NextLeaf()) out.push_back(n);
    return out;
}

}  // namespace

TEST(CurveTree, LeavesAreTheSpansAndCoverTheDomain)
{
    const ON_NurbsCurve c = FiveSpans();
    ON_CurveTree* tree = c.CurveTree();
    ASSERT_NE(tree, nullptr);
    // A second request must return the same tree, not build another.
    EXPECT_EQ(tree, c.CurveTree());
    EXPECT_EQ(tree->m_tolerance, ON_UNSET_VALUE);
    const ON_CurveTreeNode* root = tree->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_domain, c.Domain());
    const auto leaves = Leaves(root);
    ASSERT_EQ(int(leaves.size()), c.SpanCount());
    EXPECT_EQ(tree->LeafCount(), c.SpanCount());
    // t carries the end of the previous leaf: 0, 1, 2, 3, 4, and 5 after the loop. The comparisons
    // are exact because neighbours must share the same knot value.
    double t = c.Domain()[0];
    for (const ON_CurveTreeNode* leaf : leaves) {
        EXPECT_EQ(leaf->m_domain[0], t);  // no gap, no overlap
        t = leaf->m_domain[1];
        ASSERT_NE(leaf->m_bez, nullptr);
        for (double s : {0.0, 0.5, 1.0}) {
            const ON_3dPoint p = c.PointAt(leaf->m_domain.ParameterAt(s));
            const ON_3dPoint q = leaf->m_bez->PointAt(s);
            EXPECT_NEAR(p.DistanceTo(q), 0.0, 1e-12);
            EXPECT_LT(leaf->m_bbox.MinimumDistanceTo(p), 1e-12);
        }
    }
    EXPECT_EQ(t, c.Domain()[1]);
    EXPECT_EQ(leaves.front()->PrevLeaf(), nullptr);
    EXPECT_EQ(leaves.back()->NextLeaf(), nullptr);
    EXPECT_EQ(leaves[2]->PrevLeaf(), leaves[1]);
}

TEST(CurveTree, SplitKeepsTheLeafOrderAndThePieces)
{
    const ON_NurbsCurve c = FiveSpans();
    ON_CurveTreeNode* root = c.CurveTree()->Root();
    auto* leaf = const_cast<ON_CurveTreeNode*>(Leaves(root)[1]);
    EXPECT_FALSE(root->Split(0.5));  // an inner node
    EXPECT_FALSE(leaf->Split(0.0));
    // The argument is a fraction of the leaf's domain. Leaf 1 covers [1,2], so 0.25 cuts at 1.25,
    // while 0.0 above would leave an empty half and is refused.
    ASSERT_TRUE(leaf->Split(0.25));
    // The split leaf keeps its own piece although it is now an inner node.
    EXPECT_NE(leaf->m_bez, nullptr);
    const ON_CurveTreeNode* a = leaf->m_down[0];
    const ON_CurveTreeNode* b = leaf->m_down[1];
    EXPECT_EQ(a->m_domain[1], b->m_domain[0]);
    EXPECT_EQ(a->m_domain[0], leaf->m_domain[0]);
    EXPECT_EQ(a->m_parent, leaf);
    EXPECT_EQ(a->NextLeaf(), b);
    EXPECT_EQ(b->PrevLeaf(), a);
    EXPECT_EQ(c.CurveTree()->LeafCount(), c.SpanCount() + 1);
    const ON_3dPoint p = c.PointAt(b->m_domain.ParameterAt(0.6));
    EXPECT_NEAR(p.DistanceTo(b->m_bez->PointAt(0.6)), 0.0, 1e-12);
}

TEST(CurveTree, ChangingTheCurveDropsTheTree)
{
    ON_NurbsCurve c = FiveSpans();
    ASSERT_NE(c.CurveTree(), nullptr);
    c.Transform(ON_Xform::TranslationTransformation(1, 0, 0));
    const ON_CurveTreeNode* root = c.CurveTree()->Root();
    // The curve is clamped, so its start is control point 0, moved from x = 0 to 1. A stale tree
    // would still give 0.
    EXPECT_NEAR(root->FirstLeaf()->m_bez->PointAt(0.0).x, 1.0, 1e-15);
    ON_NurbsCurve empty;
    EXPECT_EQ(empty.CurveTree(), nullptr);
}

namespace {

// A curve that keeps the Bezier pieces of its tree, as the caching NURBS curve of the system does.
class PieceKeepingCurve : public ON_NurbsCurve {
public:
    using ON_NurbsCurve::ON_NurbsCurve;
    using ON_NurbsCurve::operator=;
    void DestroyRuntimeCache(bool bDelete = true) override
    {
        // The pieces must be taken before the base call, which gets rid of the tree.
        if (bDelete && m_ctree && m_ctree->Root()) Take(m_ctree->Root());
        ON_NurbsCurve::DestroyRuntimeCache(bDelete);
    }
    std::vector<std::unique_ptr<ON_BezierCurve>> kept;

private:
    void Take(ON_CurveTreeNode* n)
    {
        if (n->m_bez) kept.emplace_back(n->m_bez);
        // Ownership has moved to kept; clearing the pointer keeps the tree from deleting the piece
        // too.
        n->m_bez = nullptr;
        for (ON_CurveTreeNode* c : n->m_down)
            if (c) Take(c);
    }
};

}  // namespace

TEST(CurveTree, DerivedCurvesSeeEveryTreeRelease)
{
    PieceKeepingCurve c;
    static_cast<ON_NurbsCurve&>(c) = FiveSpans();
    ASSERT_NE(c.CurveTree(), nullptr);
    const ON_BezierCurve* first = c.CurveTree()->Root()->FirstLeaf()->m_bez;
    ASSERT_TRUE(c.Reverse());
    ASSERT_EQ(c.kept.size(), size_t(c.SpanCount()));
    EXPECT_EQ(c.kept.front().get(), first);  // still alive, owned by the curve now
    ASSERT_NE(c.CurveTree(), nullptr);
    c.Transform(ON_Xform::TranslationTransformation(0, 0, 1));
    EXPECT_EQ(c.kept.size(), size_t(2 * c.SpanCount()));
    // Rebuilds the tree so the assignment has something to release; without it kept would stay at
    // 10 instead of reaching 15.
    c.CurveTree();
    static_cast<ON_NurbsCurve&>(c) = FiveSpans();
    EXPECT_EQ(c.kept.size(), size_t(3 * c.SpanCount()));
}
