#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kygeometry/CurveTree.h"
#include "kytest/TestData.h"

namespace {

std::vector<ON_CurveTreeNode const*> Leaves(ON_CurveTree const& tree)
{
    std::vector<ON_CurveTreeNode const*> leaves;
    for (ON_CurveTreeNode const* n = tree.Root()->FirstLeaf(); n; n = n->NextLeaf()) leaves.push_back(n);
    return leaves;
}

// Largest distance of a leaf's piece from its chord line, sampled.
double ChordDeviation(ON_BezierCurve const& piece)
{
    const ON_3dPoint a = piece.PointAt(0.0), b = piece.PointAt(1.0);
    ON_3dVector dir = b - a;
    const bool closed = !dir.Unitize();
    double worst = 0.0;
    for (int i = 1; i < 64; ++i) {
        const ON_3dVector r = piece.PointAt(i / 64.0) - a;
        const double along = closed ? 0.0 : r * dir;
        worst = std::max(worst, std::sqrt(std::max(r * r - along * along, 0.0)));
    }
    return worst;
}

// The checks every refined tree must pass.
void ExpectRefined(ON_NurbsCurve const& curve, double tolerance, std::string const& name)
{
    ON_CurveTree const* tree = curve.CurveTree();
    ASSERT_TRUE(tree) << name;
    EXPECT_EQ(tree->m_tolerance, tolerance) << name;
    const auto leaves = Leaves(*tree);
    ASSERT_FALSE(leaves.empty()) << name;
    EXPECT_EQ(int(leaves.size()), tree->LeafCount()) << name;
    EXPECT_EQ(leaves.front()->m_domain[0], curve.Domain()[0]) << name;
    EXPECT_EQ(leaves.back()->m_domain[1], curve.Domain()[1]) << name;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        ON_CurveTreeNode const* leaf = leaves[i];
        if (i > 0) {
            EXPECT_EQ(leaf->m_domain[0], leaves[i - 1]->m_domain[1]) << name << " leaf " << i;
        }
        ASSERT_TRUE(leaf->m_bez) << name;
        EXPECT_EQ(leaf->m_linear, 1) << name << " leaf " << i;
        // Cubic and lower pieces have exact maxima; rational pieces are sampled (1 % slack).
        EXPECT_LE(ChordDeviation(*leaf->m_bez), tolerance * 1.01) << name << " leaf " << i;
        EXPECT_EQ(Ky::FindLeafNodeInParam(leaf->m_domain.Mid(), tree->Root()), leaf) << name;
    }
}

std::vector<std::pair<std::string, std::unique_ptr<ON_NurbsCurve>>> Circles()
{
    std::vector<std::pair<std::string, std::unique_ptr<ON_NurbsCurve>>> curves;
    auto add = [&](std::string name, ON_Circle const& c) {
        auto nc = std::make_unique<ON_NurbsCurve>();
        EXPECT_TRUE(c.GetNurbForm(*nc));
        curves.emplace_back(std::move(name), std::move(nc));
    };
    add("unit circle", ON_Circle(ON_Plane::World_xy, 1.0));
    add("tilted circle", ON_Circle(ON_Plane(ON_3dPoint(4, -2, 7), ON_3dVector(1, 2, 3)), 25.0));
    return curves;
}

}  // namespace

TEST(CurveTree, RefinesFileCurvesAndCircles)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V7/v7_my_curves.3dm");
    ONX_Model model;
    ASSERT_TRUE(model.Read(file.c_str()));
    auto curves = Circles();
    for (int i = 0; i < model.m_object_table.Count(); ++i)
        if (ON_Curve const* c = ON_Curve::Cast(model.m_object_table[i].m_object)) {
            auto nc = std::make_unique<ON_NurbsCurve>();
            ASSERT_TRUE(c->GetNurbForm(*nc));
            curves.emplace_back("object " + std::to_string(i), std::move(nc));
        }
    ASSERT_EQ(curves.size(), 6u);
    for (auto& [name, curve] : curves) {
        const double size = curve->BoundingBox().Diagonal().Length();
        const double tolerance = 1e-3 * size;
        ASSERT_TRUE(Ky::CreateCurveTree(tolerance, *curve, 1.0)) << name;
        ExpectRefined(*curve, tolerance, name);
        const int leaves = curve->CurveTree()->LeafCount();

        // Coarser: nothing happens; finer: more leaves, still refined.
        ASSERT_TRUE(Ky::CreateCurveTree(tolerance * 4, *curve, 1.0));
        EXPECT_EQ(curve->CurveTree()->LeafCount(), leaves) << name;
        EXPECT_EQ(curve->CurveTree()->m_tolerance, tolerance) << name;
        ASSERT_TRUE(Ky::CreateCurveTree(tolerance / 16, *curve, 1.0));
        ExpectRefined(*curve, tolerance / 16, name);
        if (curve->Degree() > 1) {
            EXPECT_GT(curve->CurveTree()->LeafCount(), leaves) << name;
        } else
            EXPECT_EQ(curve->CurveTree()->LeafCount(), 1) << name;
    }
}

TEST(CurveTree, StraightPieceStaysOneLeaf)
{
    // A degree-3 line with unit weights: tested as a polynomial piece, straight at once.
    ON_NurbsCurve line(3, true, 4, 4);
    for (int i = 0; i < 4; ++i) line.SetCV(i, ON_4dPoint(i, 2.0 * i, 0, 1.0));
    for (int k = 0; k < 6; ++k) line.SetKnot(k, k < 3 ? 0.0 : 1.0);
    ASSERT_TRUE(Ky::CreateCurveTree(1e-9, line, 1.0));
    ON_CurveTreeNode const* root = line.CurveTree()->Root();
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->m_linear, 1);
}

TEST(CurveTree, RatioPretestSplitsLongPolygons)
{
    // A straight cubic whose control polygon runs back and forth: straight by distance, rejected by the ratio.
    ON_NurbsCurve zigzag(3, false, 4, 4);
    const double x[4] = {0, 3, 0.5, 4};  // polygon 9 > twice the chord, monotonic
    for (int i = 0; i < 4; ++i) zigzag.SetCV(i, ON_3dPoint(x[i], 0, 0));
    for (int k = 0; k < 6; ++k) zigzag.SetKnot(k, k < 3 ? 0.0 : 1.0);
    ON_NurbsCurve copy(zigzag);
    ASSERT_TRUE(Ky::CreateCurveTree(1e-6, zigzag, 1.0));
    EXPECT_EQ(zigzag.CurveTree()->LeafCount(), 1);
    ASSERT_TRUE(Ky::CreateCurveTree(1e-6, copy, 0.5));
    EXPECT_GT(copy.CurveTree()->LeafCount(), 1);
    for (ON_CurveTreeNode const* n = copy.CurveTree()->Root()->FirstLeaf(); n; n = n->NextLeaf())
        EXPECT_EQ(n->m_linear, 1);
}

TEST(CurveTree, LeafSearchAndNeighbours)
{
    auto circles = Circles();
    ON_NurbsCurve& circle = *circles[1].second;
    const double tolerance = 0.01;
    ASSERT_TRUE(Ky::CreateCurveTree(tolerance, circle, 1.0));
    ON_CurveTree const* tree = circle.CurveTree();
    ON_CurveTreeNode const* root = tree->Root();
    ASSERT_FALSE(root->IsLeaf());
    const auto leaves = Leaves(*tree);
    ASSERT_GE(leaves.size(), 8u);

    // A shared bound lands below child 0; outside the domain gives null; a search from another branch climbs.
    ON_CurveTreeNode const* lowHalf = root->m_down[0];
    EXPECT_EQ(Ky::FindLeafNodeInParam(lowHalf->m_domain[1], root), lowHalf->LastLeaf());
    EXPECT_EQ(Ky::FindLeafNodeInParam(root->m_domain[1] + 1e-9, root), nullptr);
    EXPECT_EQ(Ky::FindLeafNodeInParam(0.0, nullptr), nullptr);
    EXPECT_EQ(Ky::FindLeafNodeInParam(leaves.back()->m_domain.Mid(), leaves.front()), leaves.back());
    EXPECT_EQ(Ky::FindLeafNodeInParam(root->m_domain[0], leaves.back()), leaves.front());

    Ky::KyaNeighborCurveNodeFinder finder(tolerance, leaves[3]);
    EXPECT_TRUE(finder.IsClosed());
    EXPECT_EQ(finder.FindNeighborNode(leaves.front(), 0), leaves.back());
    EXPECT_EQ(finder.FindNeighborNode(leaves.back(), 1), leaves.front());
    EXPECT_EQ(finder.FindNeighborNode(leaves[3], 0), leaves[2]);
    EXPECT_EQ(finder.FindNeighborNode(leaves[3], 1), leaves[4]);
    finder.SerchOverBorder(false);
    EXPECT_EQ(finder.FindNeighborNode(leaves.front(), 0), nullptr);
    EXPECT_EQ(finder.FindNeighborNode(leaves.back(), 1), nullptr);
    EXPECT_EQ(finder.FindNeighborNode(leaves[3], 1), leaves[4]);

    // An open arc: no neighbour beyond its ends.
    ON_NurbsCurve arc;
    ASSERT_TRUE(ON_Arc(ON_Circle(ON_Plane::World_xy, 2.0), 3.0).GetNurbForm(arc));
    ASSERT_TRUE(Ky::CreateCurveTree(tolerance, arc, 1.0));
    const auto arcLeaves = Leaves(*arc.CurveTree());
    Ky::KyaNeighborCurveNodeFinder open(tolerance, arc.CurveTree()->Root());
    EXPECT_FALSE(open.IsClosed());
    EXPECT_EQ(open.FindNeighborNode(arcLeaves.front(), 0), nullptr);
    EXPECT_EQ(open.FindNeighborNode(arcLeaves.back(), 1), nullptr);
}

TEST(CurveTree, ClosedPieceAlongXIsNotStraight)
{
    // Out along x and back: its chord has no length, so distances count from its start point.
    ON_NurbsCurve loop(3, false, 3, 3);
    loop.SetCV(0, ON_3dPoint(0, 0, 0)), loop.SetCV(1, ON_3dPoint(10, 0, 0)), loop.SetCV(2, ON_3dPoint(0, 0, 0));
    for (int k = 0; k < 4; ++k) loop.SetKnot(k, k < 2 ? 0.0 : 1.0);
    ASSERT_TRUE(Ky::CreateCurveTree(1e-3, loop, 1.0));
    EXPECT_GE(loop.CurveTree()->LeafCount(), 2);
    double reach = 0.0;
    for (ON_CurveTreeNode const* n = loop.CurveTree()->Root()->FirstLeaf(); n; n = n->NextLeaf())
        reach = std::max(reach, n->m_bez->PointAt(1.0).x);
    EXPECT_NEAR(reach, 5.0, 1e-12);  // the turning point is a leaf end
}
