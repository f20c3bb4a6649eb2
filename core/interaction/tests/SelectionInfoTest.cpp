// Selection records: order, equality, stamps, reset, instance paths and portion comparison.
#include <gtest/gtest.h>

#include <kyrender/KyvSelectionInfo.h>
#include <kyrender/KyvSelectionPortions.h>

#include <algorithm>

#include "SelectionFixtures.h"

using namespace Ky;
using namespace KyTest;
using boost::intrusive_ptr;

namespace {

// Checks what a selection record treats as its identity and what it merely carries. Element and
// instance path decide order and equality, while stamp and portion ride along; portions are
// compared through IsSamePortion. The stamp comes from a function handed to SetElement, so the
// tests can pass a lambda to count calls or to watch how long it is kept. The fixture holds two
// placed meshes and two instances that are placed nowhere and serve as arbitrary path entries.
class SelectionInfo : public ::testing::Test {
protected:
    // Members are initialised in declaration order and the others are created from this model, so
    // it has to stay first.
    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
    intrusive_ptr<KymMesh> m_mesh = AddBoxMesh(*m_model);
    intrusive_ptr<KymMesh> m_other = AddBoxMesh(*m_model);
    intrusive_ptr<KymInstance> m_a = m_model->Create<KymInstance>();
    intrusive_ptr<KymInstance> m_b = m_model->Create<KymInstance>();
};

}  // namespace

TEST_F(SelectionInfo, OrderAndEqualityFollowElementThenPathNotPortionOrStamp)
{
    // std::less gives a total order over unrelated pointers, where the built-in < leaves the
    // result unspecified. Sorting meshes and instances by address first keeps the expected results
    // independent of the allocator.
    const bool meshFirst = std::less<>()(m_mesh.get(), m_other.get());
    const auto lowMesh = meshFirst ? m_mesh : m_other, highMesh = meshFirst ? m_other : m_mesh;
    const bool aFirst = std::less<>()(m_a.get(), m_b.get());
    const auto lowI = aFirst ? m_a : m_b, highI = aFirst ? m_b : m_a;
    struct Case {
        KyvSelectionInfo left, right;
        bool equal, less;
    };
    // Paths compare entry by entry, so {m_a, m_b} against {m_b, m_a} is settled by the first entry
    // and `less` equals aFirst. In the lowMesh row the paths are ordered the opposite way to the
    // elements, so a comparison that looked at the path first would give the wrong answer.
    const Case cases[] = {
        // Same shape and path, different portions: equal, neither less.
        {Record(m_mesh, {m_a}, Portion<KyvMeshSelectionTrianglePortion>({1})),
         Record(m_mesh, {m_a}, Portion<KyvMeshSelectionTrianglePortion>({2})), true, false},
        {Record(m_mesh, {}), Record(m_mesh, {m_a}), false, true},          // empty path first
        {Record(m_mesh, {m_a}), Record(m_mesh, {m_a, m_b}), false, true},  // a prefix is less
        {Record(m_mesh, {m_a, m_b}), Record(m_mesh, {m_a}), false, false},
        {Record(m_mesh, {lowI}), Record(m_mesh, {highI}), false, true},  // by instance address
        {Record(m_mesh, {m_a, m_b}), Record(m_mesh, {m_b, m_a}), false, aFirst},
        {Record(lowMesh, {highI}), Record(highMesh, {lowI}), false, true},  // the element decides first
        {KyvSelectionInfo(), KyvSelectionInfo(), true, false},
        {KyvSelectionInfo(), Record(m_mesh), false, true},  // null sorts first
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
        EXPECT_EQ(c.left < c.right, c.less);
        // `>=` has to be the exact negation of `<`, and equal records must not be less in either
        // direction. Sorting and duplicate removal depend on both.
        EXPECT_EQ(c.left >= c.right, !c.less);
        if (c.equal) {
            EXPECT_FALSE(c.right < c.left);
        }
    }
}

TEST_F(SelectionInfo, StampFollowsTheElementsChangeCount)
{
    KyvSelectionInfo info;
    int calls = 0;
    // With a null element the function is not asked: the counter stays at 0 and the stamp is 0,
    // not 7.
    info.SetElement(nullptr, [&](intrusive_ptr<KymShape>) { return ++calls, int64_t(7); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(info.GetElementStamp(), 0);
    EXPECT_FALSE(info.IsElementChanged());

    // With an element present the function is called at once, so an empty one throws here and not
    // at some later check.
    EXPECT_THROW(info.SetElement(m_mesh, {}), std::bad_function_call);

    info.SetElement(m_mesh, ChangedCount());
    EXPECT_EQ(info.GetElementStamp(), m_mesh->GetChangedCount());
    EXPECT_FALSE(info.IsElementChanged());
    // Renaming raises the mesh's change count, which makes the stored stamp stale.
    // NotifyElementChanged then takes the current count as the new stamp.
    m_mesh->SetName(L"renamed");
    EXPECT_TRUE(info.IsElementChanged());
    info.NotifyElementChanged();
    EXPECT_FALSE(info.IsElementChanged());
    EXPECT_EQ(info.GetElementStamp(), m_mesh->GetChangedCount());
}

TEST_F(SelectionInfo, ResetKeepsTheFunctionAndCopiesShareWhileMovesEmpty)
{
    auto portion = Portion<KyvMeshSelectionVertexPortion>({0, 1});
    // The function holds a token, so that whether the record still keeps it can be seen.
    auto token = std::make_shared<int>(0);
    KyvSelectionInfo info;
    info.SetElement(m_mesh, [token](intrusive_ptr<KymShape> s) { return s->GetChangedCount(); });
    info.SetInstancePath({m_a});
    info.SetPortion(portion);
    info.Reset();
    EXPECT_FALSE(info.GetElement());
    EXPECT_TRUE(info.GetInstancePath().empty());
    EXPECT_FALSE(info.GetPortion());
    EXPECT_EQ(info.GetElementStamp(), 0);
    // One count is the local `token`, the other the copy captured by the lambda inside the record.
    EXPECT_EQ(token.use_count(), 2);  // the function stays
    // Only the local pointer is left, so Reset has released the record's share of the portion.
    EXPECT_EQ(portion.use_count(), 1);
    info.NotifyElementChanged();  // no element: nothing asked
    info.SetElement(m_other, ChangedCount());
    EXPECT_EQ(token.use_count(), 1);  // replaced by the new one
    EXPECT_EQ(info.GetElementStamp(), m_other->GetChangedCount());

    KyvSelectionInfo full = Record(m_mesh, {m_a, m_b}, portion);
    KyvSelectionInfo copy(full);
    EXPECT_EQ(copy, full);
    // Equality ignores portion and stamp, so both need checks of their own. The copy refers to the
    // same portion object, not to a clone.
    EXPECT_EQ(copy.GetPortion(), portion);
    EXPECT_EQ(copy.GetElementStamp(), full.GetElementStamp());
    // If the getter returns a reference to the member, a setter that cleared first and copied
    // afterwards would lose both entries.
    copy.SetInstancePath(copy.GetInstancePath());  // its own path: unchanged
    EXPECT_EQ(copy.GetInstancePath().size(), 2u);

    const int64_t stamp = full.GetElementStamp();
    KyvSelectionInfo moved(std::move(full));
    EXPECT_EQ(moved.GetElement(), m_mesh);
    EXPECT_FALSE(full.GetElement());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_TRUE(full.GetInstancePath().empty());
    EXPECT_FALSE(full.GetPortion());
    // A move takes element, path and portion but leaves the number behind. This differs from
    // Reset, which puts the stamp back to 0.
    EXPECT_EQ(full.GetElementStamp(), stamp);

    KyvSelectionInfo assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetInstancePath().size(), 2u);
    EXPECT_FALSE(moved.GetElement());  // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_EQ(moved.GetElementStamp(), stamp);
}

TEST_F(SelectionInfo, AutoSetInstancePathKeepsTransformBearingPlacements)
{
    // root -> (assembly instance with a transform) -> assembly -> (body instance, no transform) -> body
    auto assembly = m_model->Create<KymAssembly>();
    auto placed = m_model->Create<KymInstance>();
    placed->SetTransform(ON_Xform::TranslationTransformation(5, 0, 0));
    placed->SetChildAssembly(assembly);
    m_model->GetRootInstance()->GetChildAssembly()->AddChildInstance(placed, false);
    auto body = m_model->Create<KymBody>();
    auto mesh = m_model->Create<KymMesh>();
    body->AddShape(mesh);
    auto bodyInstance = m_model->Create<KymInstance>();
    bodyInstance->SetChildBody(body);
    assembly->AddChildInstance(bodyInstance, false);

    // The record starts with a path unrelated to this mesh. Ending up with exactly {placed} shows
    // that the path is rebuilt from the body's placements, not extended, and that bodyInstance is
    // left out because it has no transform yet.
    KyvSelectionInfo info = Record(mesh, {m_a, m_b});
    EXPECT_TRUE(info.AutoSetInstancePath());
    ASSERT_EQ(info.GetInstancePath().size(), 1u);
    EXPECT_EQ(info.GetInstancePath()[0], placed);

    // A second transform-bearing level lands root-most first.
    bodyInstance->SetTransform(ON_Xform::TranslationTransformation(0, 1, 0));
    EXPECT_TRUE(info.AutoSetInstancePath());
    ASSERT_EQ(info.GetInstancePath().size(), 2u);
    EXPECT_EQ(info.GetInstancePath()[0], placed);
    EXPECT_EQ(info.GetInstancePath()[1], bodyInstance);

    // The body placed twice: one of the paths, not unique.
    auto again = m_model->Create<KymInstance>();
    again->SetChildBody(body);
    assembly->AddChildInstance(again, false);
    // False reports ambiguity, and a path is stored all the same. `again` has no transform, so a
    // path through it would hold one entry; the size of 2 shows that the route through
    // bodyInstance was taken.
    EXPECT_FALSE(info.AutoSetInstancePath());
    EXPECT_EQ(info.GetInstancePath().size(), 2u);

    // The assembly placed twice, the body once.
    assembly->EraseChildInstance(again);
    auto assemblyAgain = m_model->Create<KymInstance>();
    assemblyAgain->SetChildAssembly(assembly);
    m_model->GetRootInstance()->GetChildAssembly()->AddChildInstance(assemblyAgain, false);
    EXPECT_FALSE(info.AutoSetInstancePath());

    // No body, or a body nobody places: an empty path, unique.
    KyvSelectionInfo loose = Record(m_model->Create<KymMesh>(), {m_a});
    // True stands for "not ambiguous" and is therefore also the answer where there is no placement
    // at all. The old entry m_a must still be cleared.
    EXPECT_TRUE(loose.AutoSetInstancePath());
    EXPECT_TRUE(loose.GetInstancePath().empty());
    auto unplaced = m_model->Create<KymBody>();
    auto inUnplaced = m_model->Create<KymMesh>();
    unplaced->AddShape(inUnplaced);
    KyvSelectionInfo orphan = Record(inUnplaced, {m_a});
    EXPECT_TRUE(orphan.AutoSetInstancePath());
    EXPECT_TRUE(orphan.GetInstancePath().empty());
    KyvSelectionInfo empty;
    // A record without an element has nothing to look up; it gives true as well and must not
    // throw.
    EXPECT_TRUE(empty.AutoSetInstancePath());
}

TEST_F(SelectionInfo, IsSamePortionComparesElementPathAndPortion)
{
    // Triangles 1 and 2 and vertices 1 and 2 count as the same portion, because ids are compared
    // and the class is not. A caller that must tell them apart has to check the class too.
    auto p12 = Portion<KyvMeshSelectionTrianglePortion>({1, 2});
    auto q12 = Portion<KyvMeshSelectionVertexPortion>({1, 2});
    auto p3 = Portion<KyvMeshSelectionTrianglePortion>({3});
    struct Case {
        KyvSelectionInfo left, right;
        bool same;
    };
    const Case cases[] = {
        {Record(m_mesh), Record(m_mesh), true},                    // both whole
        {Record(m_mesh, {}, p12), Record(m_mesh), false},          // part against whole
        {Record(m_mesh), Record(m_mesh, {}, p12), false},          // and the other way
        {Record(m_mesh, {}, p12), Record(m_mesh, {}, p12), true},  // one object
        {Record(m_mesh, {}, p12), Record(m_mesh, {}, q12), true},  // same ids, another class
        {Record(m_mesh, {}, p12), Record(m_mesh, {}, p3), false},
        {Record(m_mesh, {m_a}, p12), Record(m_mesh, {m_b}, p12), false},  // another path
        {Record(m_mesh, {}, p12), Record(m_other, {}, p12), false},       // another element
        {Record(m_mesh, {}, p12), Record(m_mesh, {}, Portion<KyvMeshSelectionEdgePortion>({{1, 2}})),
         false},  // another id type
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].left.IsSamePortion(cases[i].right), cases[i].same);
    }
}
