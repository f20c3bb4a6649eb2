// Union and symmetric difference of selections, with the portions of one element combined.
#include <gtest/gtest.h>

#include <kyinteraction/KyvSelectionSet.h>
#include <kyrender/KyvSelectionPortions.h>

#include <algorithm>
#include <stdexcept>

#include "SelectionFixtures.h"

using namespace Ky;
using namespace KyTest;
using boost::intrusive_ptr;
using Ids = std::vector<unsigned int>;
using Tri = KyvMeshSelectionTrianglePortion;
using Vert = KyvMeshSelectionVertexPortion;

namespace {

// Each test gets its own model with three box meshes, indexed by M in the order a selection keeps
// its records.
class SelectionSet : public ::testing::Test {
protected:
    // Must be declared before m_meshes: members are initialised in declaration order, and Meshes()
    // dereferences this pointer.
    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
    std::vector<intrusive_ptr<KymMesh>> m_meshes = Meshes();

    std::vector<intrusive_ptr<KymMesh>> Meshes()
    {
        std::vector<intrusive_ptr<KymMesh>> meshes;
        for (int i = 0; i < 3; ++i) meshes.push_back(AddBoxMesh(*m_model));
        // Records sort by mesh address, which need not follow the order of creation. Sorting here
        // makes M(0), M(1), M(2) the expected order in every test.
        std::sort(meshes.begin(), meshes.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
        return meshes;
    }
    // The mesh of each record, with its ids (none for a whole element).
    static std::vector<std::pair<const KymShape*, Ids>> Contents(const std::vector<KyvSelectionInfo>& selection)
    {
        std::vector<std::pair<const KymShape*, Ids>> contents;
        // A whole element and a portion without ids both come out as an empty list here, so tests
        // that must tell them apart look at GetPortion() itself.
        for (const auto& info : selection)
            contents.emplace_back(info.GetElement().get(), IdsOf<unsigned int>(info.GetPortion()));
        return contents;
    }
    const KymShape* M(int i) const { return m_meshes[i].get(); }
};

}  // namespace

TEST_F(SelectionSet, AddUnionInsertsInOrderAndUnitesPortions)
{
    std::vector<KyvSelectionInfo> selection;
    // The meshes arrive as 2, 0, 1, so one record has to go in at the front and one in the middle;
    // plain appending would fail the order check below.
    AddUnion(Record(m_meshes[2]), selection);
    AddUnion(Record(m_meshes[0], {}, Portion<Tri>({2})), selection);
    AddUnion(Record(m_meshes[1]), selection);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments, and decltype names the type that the braced list builds.
    EXPECT_EQ(Contents(selection), (decltype(Contents(selection)){{M(0), {2}}, {M(1), {}}, {M(2), {}}}));
    EXPECT_TRUE(std::is_sorted(selection.begin(), selection.end()));

    // This copy of the pointer keeps the old portion alive, so it can be read after the union {2}
    // + {1} = {1, 2} has taken its place in the record.
    const auto before = selection[0].GetPortion();
    AddUnion(Record(m_meshes[0], {}, Portion<Tri>({1})), selection);
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_EQ(IdsOf<unsigned int>(selection[0].GetPortion()), (Ids{1, 2}));
    EXPECT_EQ(IdsOf<unsigned int>(before), (Ids{2}));  // portions are replaced, never changed
    AddUnion(Record(m_meshes[0]), selection);          // the whole mesh: the portion goes
    EXPECT_FALSE(selection[0].GetPortion());
    AddUnion(Record(m_meshes[1], {}, Portion<Tri>({4})), selection);  // a part added to the whole: still whole
    EXPECT_FALSE(selection[1].GetPortion());
    EXPECT_EQ(selection.size(), 3u);

    // Another instance path is another record.
    auto instance = m_model->Create<KymInstance>();
    AddUnion(Record(m_meshes[0], {instance}), selection);
    EXPECT_EQ(selection.size(), 4u);
    // The record with a path sorts directly after the one for the same mesh without a path, hence
    // index 1 and ahead of M(1).
    EXPECT_EQ(selection[1].GetInstancePath().size(), 1u);
}

TEST_F(SelectionSet, AddSymmetricDifferenceTogglesWholesAndParts)
{
    struct Case {
        const char* name;
        std::shared_ptr<KyvSelectionPortion> selected, added;  // null: the whole mesh
        // False when nothing is left: the record is then removed, not kept with an empty portion.
        bool kept;
        Ids ids;
    };
    // A whole mesh counts as all ids of the other side's kind. A box has 12 triangles and 8
    // vertices, so whole against triangles {0, 2, 11} leaves the other nine, and whole against
    // vertex 0 leaves 1 to 7. In the names with "toggles", the added ids come first.
    const Case cases[] = {
        {"whole minus whole", nullptr, nullptr, false, {}},
        {"{1,2} toggles {2}", Portion<Tri>({2}), Portion<Tri>({1, 2}), true, {1}},
        {"{2} toggles {2}", Portion<Tri>({2}), Portion<Tri>({2}), false, {}},
        {"whole minus a vertex", nullptr, Portion<Vert>({0}), true, {1, 2, 3, 4, 5, 6, 7}},
        {"whole minus a part", Portion<Tri>({0, 2, 11}), nullptr, true, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"whole minus everything", nullptr, Portion<Vert>({0, 1, 2, 3, 4, 5, 6, 7}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toggled record sits between two others, so both a wrong position and a failure to
        // close the gap would show.
        std::vector<KyvSelectionInfo> selection{Record(m_meshes[0]), Record(m_meshes[1], {}, c.selected),
                                                Record(m_meshes[2])};
        AddSymmetricDifference(Record(m_meshes[1], {}, c.added), selection);
        ASSERT_EQ(selection.size(), c.kept ? 3u : 2u);
        EXPECT_EQ(selection.back().GetElement(), m_meshes[2]);  // later records moved up
        if (c.kept) {
            EXPECT_EQ(IdsOf<unsigned int>(selection[1].GetPortion()), c.ids);
            // The kept record's element and stamp stay.
            EXPECT_EQ(selection[1].GetElement(), m_meshes[1]);
        }
    }
    std::vector<KyvSelectionInfo> selection;
    AddSymmetricDifference(Record(m_meshes[1], {}, Portion<Tri>({3})), selection);  // not yet there: inserted
    AddSymmetricDifference(Record(m_meshes[0]), selection);
    EXPECT_EQ(Contents(selection), (decltype(Contents(selection)){{M(0), {}}, {M(1), {3}}}));
}

TEST_F(SelectionSet, ToggledEdgeAgainstTheWholeMeshLeavesItsOtherEdges)
{
    // Twelve triangles with three sides each, every side shared by two, give 18 distinct edges;
    // taking one away leaves 17.
    const auto edges = CollectMeshEdges(*m_meshes[0]->GetPrimitive());
    std::vector<KyvSelectionInfo> selection{Record(m_meshes[0])};
    AddSymmetricDifference(Record(m_meshes[0], {}, Portion<KyvMeshSelectionEdgePortion>({edges[3]})), selection);
    ASSERT_EQ(selection.size(), 1u);
    auto rest = IdsOf<PairSorted<unsigned int>>(selection[0].GetPortion());
    EXPECT_EQ(rest.size(), 17u);
    // binary_search needs ascending ids, the order in which portions are expected to hold them.
    EXPECT_FALSE(std::binary_search(rest.begin(), rest.end(), edges[3]));
}

TEST_F(SelectionSet, MergesAppendInOrderAndCombineBothWays)
{
    // Both inputs are in mesh order. M(0) has overlapping parts, M(1) is whole on one side and a
    // part on the other, and M(2) occurs in only one input.
    const std::vector<KyvSelectionInfo> a{Record(m_meshes[0], {}, Portion<Tri>({1, 2})), Record(m_meshes[1]),
                                          Record(m_meshes[2], {}, Portion<Tri>({5}))};
    const std::vector<KyvSelectionInfo> b{Record(m_meshes[0], {}, Portion<Tri>({2, 3})),
                                          Record(m_meshes[1], {}, Portion<Vert>({0, 7}))};
    auto extra = m_model->Create<KymMesh>();
    std::vector<KyvSelectionInfo> out{Record(extra)};  // not cleared: the merge follows it

    SetUnion(a, b, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].GetElement(), extra);
    // The earlier record goes so that the comparison sees the merge's own output alone.
    out.erase(out.begin());
    EXPECT_EQ(Contents(out), (decltype(Contents(out)){{M(0), {1, 2, 3}}, {M(1), {}}, {M(2), {5}}}));
    out.clear();
    SetUnion(b, a, out);
    EXPECT_EQ(Contents(out), (decltype(Contents(out)){{M(0), {1, 2, 3}}, {M(1), {}}, {M(2), {5}}}));

    out.clear();
    // M(0): {1, 2} against {2, 3} drops the shared 2. M(1): all eight vertices without 0 and 7
    // leave 1 to 6. M(2) has no partner and is copied.
    SetSymmetricDifference(a, b, out);  // whole against part: the part's complement
    EXPECT_EQ(Contents(out), (decltype(Contents(out)){{M(0), {1, 3}}, {M(1), {1, 2, 3, 4, 5, 6}}, {M(2), {5}}}));
    // The ids alone would not show whether vertices or triangles were complemented; typeid on the
    // dereferenced pointer gives the portion's dynamic type.
    EXPECT_EQ(typeid(*out[1].GetPortion()), typeid(Vert));
    out.clear();
    SetSymmetricDifference(b, a, out);  // part against whole, the other way
    EXPECT_EQ(Contents(out), (decltype(Contents(out)){{M(0), {1, 3}}, {M(1), {1, 2, 3, 4, 5, 6}}, {M(2), {5}}}));

    // Whole against whole and equal parts vanish.
    out.clear();
    SetSymmetricDifference(a, a, out);
    EXPECT_TRUE(out.empty());
    // The appended records keep their paths and stamps.
    out.clear();
    const std::vector<KyvSelectionInfo> c{Record(m_meshes[1], {m_model->GetRootInstance()}, Portion<Tri>({0}))};
    // With one input empty, the record can only come from copying the remainder of the other.
    SetSymmetricDifference(c, {}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].GetInstancePath(), c[0].GetInstancePath());
    EXPECT_EQ(out[0].GetElementStamp(), c[0].GetElementStamp());
}

TEST_F(SelectionSet, MixedIdTypesThrowAndLeaveWhatWasDone)
{
    // An edge id is a pair of vertex indices and a triangle id a single number, so the two
    // portions cannot be combined.
    auto edge = Portion<KyvMeshSelectionEdgePortion>({{0, 1}});
    auto tri = Portion<Tri>({4});
    // Returns the exception's text, or a marker when nothing was thrown, so that a mismatch prints
    // both strings. Exceptions not derived from std::runtime_error pass through and fail the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };

    std::vector<KyvSelectionInfo> selection{Record(m_meshes[0]), Record(m_meshes[1], {}, tri)};
    EXPECT_EQ(message([&] { AddUnion(Record(m_meshes[1], {}, edge), selection); }), "invalid selection portion");
    EXPECT_EQ(message([&] { AddSymmetricDifference(Record(m_meshes[1], {}, edge), selection); }),
              "invalid selection portion");
    ASSERT_EQ(selection.size(), 2u);
    // Compares pointers: the record must still hold the very same portion object, not an equal
    // copy.
    EXPECT_EQ(selection[1].GetPortion(), tri);  // the record keeps its portion

    // The merges keep the records appended so far, the one being combined with its own portion.
    const std::vector<KyvSelectionInfo> a{Record(m_meshes[0]), Record(m_meshes[1], {}, tri), Record(m_meshes[2])};
    const std::vector<KyvSelectionInfo> b{Record(m_meshes[1], {}, edge), Record(m_meshes[2])};
    for (auto merge : {&SetUnion, &SetSymmetricDifference}) {
        std::vector<KyvSelectionInfo> out;
        EXPECT_EQ(message([&] { merge(a, b, out); }), "invalid selection portion");
        // M(0) is appended, then M(1) throws while being combined, so M(2) is never reached.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].GetElement(), m_meshes[0]);
        EXPECT_EQ(out[1].GetPortion(), tri);
    }
    // A part of the wrong kind for its element.
    auto points = m_model->Create<KymPointSet>();
    // Toggling the whole element against its part needs the part's complement, and a point set has
    // no triangles to take it from.
    std::vector<KyvSelectionInfo> wrong{Record(points, {}, Portion<Tri>({0}))};
    EXPECT_EQ(message([&] { AddSymmetricDifference(Record(points), wrong); }),
              "invalid KyvMeshSelectionTrianglePortion");
    EXPECT_EQ(wrong.size(), 1u);
}
