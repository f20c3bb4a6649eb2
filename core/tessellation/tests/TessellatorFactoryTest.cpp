/*
 * Checks how a Factory sorts parameter points into regular (0), crease (1) and collapsed-side (2)
 * vertices, and how it gives free vertices their cells. Patch builds a small surface with a chosen
 * knot multiplicity and chosen collapsed sides, so the special lines are known beforehand.
 * Classification comes from the surface alone, and the first two tests therefore build no tree.
 * The last test must refine the surface first, because a free vertex looks for its leaf when it is
 * created.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kygeometry/SurfaceTree.h"
#include "kygeometry/TessellatorFactory.h"

using Ky::Tessellator::Factory;
using Ky::Tessellator::Vertex;

namespace {

// A biquadratic over [0, 2] x [0, 1] with an interior knot u = 1 and the given sides collapsed; collapsed
// sides that meet at a corner collapse into one point.
ON_NurbsSurface Patch(bool west, bool east, bool south, bool north, int uMultiplicity = 1)
{
    // An openNURBS knot vector has order + control points - 2 entries. Multiplicity 1 gives 4
    // points and the 5 knots 0 0 1 2 2; multiplicity 2 gives 5 points and 0 0 1 1 2 2.
    const int uCount = 3 + uMultiplicity;
    ON_3dPoint w(0, 1, 0), e(uCount - 1, 1, 0), so(1.5, 0, 0), n(1.5, 2, 5);
    // Adjoining collapsed sides need the same point, or the loop below would overwrite their
    // shared corner and one side would no longer be collapsed. With south and west set, row j = 0
    // and column i = 0 both lie at (1.5, 0, 0).
    if (south && west) w = so;
    if (south && east) e = so;
    if (north && west) w = n;
    if (north && east) e = n;
    ON_NurbsSurface s(3, false, 3, 3, uCount, 3);
    for (int i = 0; i < uCount; ++i)
        for (int j = 0; j < 3; ++j) {
            ON_3dPoint p(i, j, 0.1 * i * j);
            if (south && j == 0) p = so;
            if (north && j == 2) p = n;
            if (west && i == 0) p = w;
            if (east && i == uCount - 1) p = e;
            s.SetCV(i, j, p);
        }
    int k = 0;
    s.SetKnot(0, k++, 0), s.SetKnot(0, k++, 0);
    // At multiplicity 2, the degree, the surface is merely continuous across u = 1, which makes a
    // crease line; at multiplicity 1 the tangent stays continuous too.
    for (int m = 0; m < uMultiplicity; ++m) s.SetKnot(0, k++, 1);
    s.SetKnot(0, k++, 2), s.SetKnot(0, k++, 2);
    for (int j = 0; j < 4; ++j) s.SetKnot(1, j, j < 2 ? 0.0 : 1.0);
    return s;
}

}  // namespace

TEST(TessellatorFactory, ClassifiesCreaseLinesWithinTheTolerance)
{
    // Plain: single interior knot of a quadratic, no collapsed side: only regular vertices.
    ON_NurbsSurface plain = Patch(false, false, false, false);
    ASSERT_TRUE(plain.IsValid());
    Factory regular(0.0, plain, nullptr, nullptr);
    for (double u : {0.0, 0.5, 1.0, 2.0}) EXPECT_EQ(regular.CreateGridVertex(ON_2dPoint(u, 0.0))->GetType(), 0) << u;

    ON_NurbsSurface creased = Patch(false, false, false, false, 2);
    ASSERT_TRUE(creased.IsValid());
    Factory factory(0.0, creased, nullptr, nullptr);
    EXPECT_EQ(factory.m_cuspU.size(), 1u);
    EXPECT_EQ(factory.m_cuspV.size(), 0u);
    // Brackets the matching tolerance around the knot: 0.5e-10 away still counts as on the crease
    // line and 2e-10 away does not, on either side. The border u = 0 is no crease, although its
    // knot is repeated.
    struct Case {
        double u;
        int type;
    } const cases[] = {{1.0, 1}, {1.0 + 0.5e-10, 1}, {1.0 - 0.5e-10, 1}, {1.0 + 2e-10, 0}, {1.0 - 2e-10, 0}, {0.0, 0}};
    for (auto const& c : cases) {
        Vertex* v = factory.CreateGridVertex(ON_2dPoint(c.u, 0.3));
        EXPECT_EQ(v->GetType(), c.type) << c.u;
        EXPECT_TRUE(v->IsGrid());
    }
    // Two vertices at one point are two objects with their own indices.
    Vertex* a = factory.CreateGridVertex(ON_2dPoint(0.25, 0.25));
    Vertex* b = factory.CreateGridVertex(ON_2dPoint(0.25, 0.25));
    EXPECT_NE(a, b);
    EXPECT_EQ(b->m_index, a->m_index + 1);
    // A vertex's index is its position in m_vertices, so creating a vertex must append it and
    // existing ones must keep their places.
    ASSERT_EQ(factory.m_vertices.size(), b->m_index + 1);
    for (std::size_t i = 0; i < factory.m_vertices.size(); ++i) EXPECT_EQ(factory.m_vertices[i]->m_index, i);

    // Degree 1: every interior knot is a crease line.
    ON_NurbsSurface folded(3, false, 2, 2, 4, 2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) folded.SetCV(i, j, ON_3dPoint(i, j, i % 2));
    // Knots 0 1 2 3 at degree 1 give the domain [0, 3] with interior knots 1 and 2, hence two
    // crease lines.
    for (int k = 0; k < 4; ++k) folded.SetKnot(0, k, k);
    folded.SetKnot(1, 0, 0), folded.SetKnot(1, 1, 1);
    EXPECT_EQ(Factory(0.0, folded, nullptr, nullptr).m_cuspU.size(), 2u);
}

TEST(TessellatorFactory, CollapsedSidesShareCores)
{
    struct Case {
        const char* name;
        bool west, east, south, north;
        // West and east lie at constant u and count as u keys, south and north as v keys. In the
        // three-sided case north is not collapsed by Patch yet still gets a key, so vKeys is 2.
        std::size_t uKeys, vKeys;
        bool oneCore;  // all keys map to one core
    } const cases[] = {
        {"none", false, false, false, false, 0, 0, true},
        {"west (cone)", true, false, false, false, 1, 0, true},
        {"south and north (sphere)", false, false, true, true, 0, 2, false},
        {"west and east", true, true, false, false, 2, 0, false},
        {"west and south (corner)", true, false, true, false, 1, 1, true},
        {"three sides", true, true, true, false, 2, 2, true},
    };
    for (auto const& c : cases) {
        ON_NurbsSurface surface = Patch(c.west, c.east, c.south, c.north);
        // openNURBS numbers the sides south 0, east 1, north 2, west 3. Checking them first shows
        // that Patch collapsed just the sides asked for.
        ASSERT_EQ(surface.IsSingular(3), c.west) << c.name;
        ASSERT_EQ(surface.IsSingular(1), c.east) << c.name;
        ASSERT_EQ(surface.IsSingular(0), c.south) << c.name;
        ASSERT_EQ(surface.IsSingular(2), c.north) << c.name;
        Factory factory(0.0, surface, nullptr, nullptr);
        EXPECT_EQ(factory.m_degenU.size(), c.uKeys) << c.name;
        EXPECT_EQ(factory.m_degenV.size(), c.vKeys) << c.name;
        std::set<Ky::Tessellator::VertexDegenCore*> cores;
        for (auto const& [key, core] : factory.m_degenU) cores.insert(core);
        for (auto const& [key, core] : factory.m_degenV) cores.insert(core);
        // Without collapsed sides there are no cores at all, so comparing their number with 1
        // would fail for the plain patch.
        if (c.uKeys + c.vKeys > 0) {
            EXPECT_EQ(cores.size() == 1, c.oneCore) << c.name;
        }
        // A point on a collapsed side is degenerate, also where it lies on a crease line too.
        if (c.west) {
            EXPECT_EQ(factory.CreateGridVertex(ON_2dPoint(0.0, 0.7))->GetType(), 2) << c.name;
        }
        if (c.south) {
            // South is at v = 0, the lowest key, so begin() is its core also when north has one.
            // The small offset shows that the lookup has a tolerance.
            EXPECT_EQ(factory.FindDegenCore(ON_2dPoint(0.7, 0.0 + 0.5e-10)), factory.m_degenV.begin()->second);
        }
        EXPECT_EQ(factory.CreateGridVertex(ON_2dPoint(0.7, 0.5))->GetType(), 0) << c.name;
    }
    // Three singular sides: the fourth side's points belong to the pole too.
    ON_NurbsSurface three = Patch(true, true, true, false);
    Factory factory(0.0, three, nullptr, nullptr);
    Vertex* north = factory.CreateGridVertex(ON_2dPoint(1.0, 1.0));
    ASSERT_EQ(north->GetType(), 2);
    // The cast relies on the type check above. A new vertex on a collapsed side is appended to its
    // core's members, so the latest one is at the back.
    EXPECT_EQ(static_cast<Ky::Tessellator::VertexDegen*>(north)->m_core->m_members.back(), north);
}

TEST(TessellatorFactory, FreeVerticesFindTheirLeafCell)
{
    ON_NurbsSurface surface = Patch(false, false, false, false);
    Factory factory(0.0, surface, nullptr, nullptr);
    ASSERT_TRUE(Ky::CreateSurfaceTree(1e-4, surface, &factory));
    ON_SurfaceTreeNode const* root = surface.SurfaceTree()->Root();
    Vertex* free = factory.CreateFreeVertex(ON_2dPoint(1.3, 0.6), root);
    EXPECT_FALSE(free->IsGrid());
    ASSERT_TRUE(free->GetCell());
    // The cell chosen at creation must be that of the leaf a separate search from the root finds.
    EXPECT_EQ(free->GetCell()->m_node, Ky::FindLeafNodeInUV(free->m_uv, root));
    EXPECT_TRUE(free->GetCell()->m_node->IsLeaf());
    // u = 3 lies beyond the domain [0, 2], so no leaf contains the point: the vertex has no cell
    // but is still recorded in the workspace.
    Vertex* outside = factory.CreateFreeVertex(ON_2dPoint(3.0, 0.6), root);
    EXPECT_EQ(outside->GetCell(), nullptr);
    EXPECT_EQ(factory.m_vertices.back(), outside);
}
