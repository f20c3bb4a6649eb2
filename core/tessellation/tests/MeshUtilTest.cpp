/*
 * Checks the mesh utilities on small index lists whose results can be worked out by hand, plus one
 * large mesh for the threaded path. The grouping tests label triangles through
 * CreateNeighborMeshGroups and cut meshes along such labels with DivideMeshPrimitivesByGroup, both
 * steered by a link filter and a relabel function. The other tests cover edge classification,
 * vertices that coincide as floats, and the sphere mesher. Outputs are often prefilled or reused
 * from one call to the next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <cmath>
#include <string>

#include "MeshToolsFixture.h"
#include "kytessellation/MeshUtil.h"

namespace MeshUtil = Ky::MeshUtil;
using KyMeshToolsTest::MakeMesh;
using KyMeshToolsTest::TriangleIndex;
using Labels = std::vector<unsigned>;
// Marks a triangle that belongs to no group; it is neither counted nor renumbered.
constexpr unsigned kU = MeshUtil::kUnlabelled;

namespace {

// Points along x with y alternating between 0 and 1, so three consecutive ones are never collinear
// and strips have no degenerate triangles.
std::vector<ON_3dPoint> Line(std::size_t n)
{
    std::vector<ON_3dPoint> p;
    for (std::size_t i = 0; i < n; ++i) p.emplace_back(double(i), double(i % 2), 0.0);
    return p;
}

// Strips of n triangles at vertex base, neighbours sharing an edge.
void Strip(std::vector<TriangleIndex>& t, std::size_t base, std::size_t n)
{
    // Triangle i and the next one share vertices base + i + 1 and base + i + 2. A strip uses
    // vertices base to base + n + 1, so the point list needs at least base + n + 2 entries.
    for (std::size_t i = 0; i < n; ++i) t.push_back({{base + i, base + i + 1, base + i + 2}});
}

// Counts the callbacks of a labelling run, and asks for cancellation from the first query on when
// cancel is set beforehand.
struct Observer : MeshUtil::LabelingObserver {
    bool cancel = false;
    std::size_t begun = 0, groups = 0, waves = 0;
    void OnBegin(std::size_t n) override { begun = n; }
    void OnGroupCreated() override { ++groups; }
    void OnProgress(std::size_t) override { ++waves; }
    bool IsCanceled() override { return cancel; }
};

unsigned Group(boost::intrusive_ptr<Ky::KyaMesh> const& mesh, Labels& labels, MeshUtil::LinkFilter const& filter = {},
               MeshUtil::RelabelFunction const& relabel = {})
{
    return MeshUtil::CreateNeighborMeshGroups(mesh, labels, nullptr, filter, relabel);
}

}  // namespace

TEST(MeshUtilGrouping, LabelsTrianglesConnectedThroughEdges)
{
    struct Case {
        std::string name;
        std::vector<TriangleIndex> triangles;
        Labels labels;
    };
    // Labels are numbered by the lowest triangle index of each group. In the last case triangle 2
    // shares edge 1-2 with triangle 0, and triangle 3 shares edge 1-3 with triangle 2, so both get
    // label 0 although triangle 1 stands between them. The direction in which an edge is used
    // makes no difference.
    const std::vector<Case> cases{
        {"empty", {}, {}},
        {"sharing a vertex", {{{0, 1, 2}}, {{2, 3, 4}}}, {0, 1}},
        {"sharing an edge, opposite", {{{0, 1, 2}}, {{0, 2, 3}}}, {0, 0}},
        {"sharing an edge, same way", {{{0, 1, 2}}, {{0, 1, 3}}}, {0, 0}},
        {"three on one edge", {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}}, {0, 0, 0}},
        {"apart, then joined", {{{0, 1, 2}}, {{5, 6, 7}}, {{2, 1, 3}}, {{3, 1, 4}}}, {0, 1, 0, 0}},
    };
    for (auto const& c : cases) {
        // Stale labels, more than any case has triangles: the call must resize the array as well
        // as overwrite it.
        Labels labels{7, 7, 7, 7, 7, 7, 7, 7};
        const unsigned groups = Group(MakeMesh(Line(8), c.triangles), labels);
        EXPECT_EQ(labels, c.labels) << c.name;
        // Labels run from 0 without gaps, so the count is the highest label plus one. The empty
        // case is split off because max_element would return an end iterator that must not be
        // dereferenced.
        EXPECT_EQ(groups, c.labels.empty() ? 0u : *std::max_element(c.labels.begin(), c.labels.end()) + 1) << c.name;
    }
    // A filter that refuses every link: one group per triangle, in triangle order.
    std::vector<TriangleIndex> strip;
    Strip(strip, 0, 6);
    Labels labels;
    EXPECT_EQ(Group(MakeMesh(Line(8), strip), labels, [](std::size_t, std::size_t) { return false; }), 6u);
    EXPECT_EQ(labels, (Labels{0, 1, 2, 3, 4, 5}));
    // A filter that cuts the strip between triangles 2 and 3, whichever side asks.
    EXPECT_EQ(Group(MakeMesh(Line(8), strip), labels,
                    [](std::size_t a, std::size_t b) { return std::min(a, b) != 2 || std::max(a, b) != 3; }),
              2u);
    // The link between 2 and 3 is the sole bridge between the halves, so cutting it leaves two
    // groups of three.
    EXPECT_EQ(labels, (Labels{0, 0, 0, 1, 1, 1}));
}

TEST(MeshUtilGrouping, RelabelsBySizeAndLimitsTheLabelCount)
{
    struct SortCase {
        Labels in, out;
        unsigned count;
    };
    // Labels are renumbered by falling group size. In the last case label 2 has three triangles,
    // label 1 two and label 0 one, so 2 becomes 0, 1 stays and 0 becomes 2. No case has two groups
    // of equal size, so the order of ties is not pinned here.
    const std::vector<SortCase> sorts{
        {{}, {}, 0},
        {{1, 1, 0}, {0, 0, 1}, 2},
        {{0, 0, 0}, {0, 0, 0}, 1},
        {{kU, 1, 1, 0, 1}, {kU, 0, 0, 1, 0}, 2},
        {{kU, kU}, {kU, kU}, 0},
        {{2, 0, 2, 1, 1, 2}, {0, 2, 0, 1, 1, 0}, 3},
    };
    // Taken by value because the labels are renumbered in place.
    for (auto c : sorts) {
        EXPECT_EQ(MeshUtil::SortLabelByTriangleNum(c.in), c.count);
        EXPECT_EQ(c.in, c.out);
    }

    // Groups of 1, 3 and 5 triangles, in that order.
    std::vector<TriangleIndex> t;
    Strip(t, 20, 1);
    Strip(t, 10, 3);
    Strip(t, 0, 5);
    auto mesh = MakeMesh(Line(30), t);
    Labels labels;
    EXPECT_EQ(Group(mesh, labels), 3u);
    EXPECT_EQ(labels, (Labels{0, 1, 1, 1, 2, 2, 2, 2, 2}));
    // Without discarding, groups beyond the limit join the last label: the five triangles get 0,
    // the three get 1, and the single triangle is put under 1 as well.
    EXPECT_EQ(Group(mesh, labels, {}, MeshUtil::LimitMaxLabel(2, false)), 2u);
    EXPECT_EQ(labels, (Labels{1, 1, 1, 1, 0, 0, 0, 0, 0}));
    // With discarding, the single triangle becomes unlabelled instead, while the count stays 2.
    EXPECT_EQ(Group(mesh, labels, {}, MeshUtil::LimitMaxLabel(2, true)), 2u);
    EXPECT_EQ(labels, (Labels{kU, 1, 1, 1, 0, 0, 0, 0, 0}));
    // A limit above the number of groups drops nothing.
    EXPECT_EQ(Group(mesh, labels, {}, MeshUtil::LimitMaxLabel(5, true)), 3u);

    // Divided with the discarding limit: the smallest group is in no mesh.
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts;
    MeshUtil::DivideMeshPrimitivesByGroup(mesh, parts, nullptr, labels, {}, MeshUtil::LimitMaxLabel(2, true));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->GetVertexIndexArray()->size(), 5u);
    EXPECT_EQ(parts[1]->GetVertexIndexArray()->size(), 3u);
    // Parts come in label order and keep the source's triangle order, so part 1 starts with the
    // first triangle of the strip of three, which is t[1].
    EXPECT_EQ((*parts[1]->GetVertexIndexArray())[0], t[1]);
    // Compares the pointers: the parts share one vertex array, and their indices still refer to it
    // unchanged.
    for (auto const& part : parts) EXPECT_EQ(part->GetVertexArray(), mesh->GetVertexArray());

    // A relabel result not above a label it leaves is refused before the output is touched.
    parts.assign(1, mesh);
    // The three groups keep labels 0, 1 and 2 while the function reports 2 labels, so label 2 has
    // no part to go to.
    EXPECT_THROW(MeshUtil::DivideMeshPrimitivesByGroup(mesh, parts, nullptr, labels, {}, [](Labels&) { return 2u; }),
                 std::out_of_range);
    EXPECT_EQ(parts, (std::vector<boost::intrusive_ptr<Ky::KyaMesh>>{mesh}));
}

TEST(MeshUtilGrouping, DividesIntoMeshesSharingTheSourceArrays)
{
    // One connected box: the source itself comes back.
    boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh());
    ASSERT_TRUE(box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1))));
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts;
    Labels labels;
    MeshUtil::DivideMeshPrimitivesByGroup(box, parts, nullptr, labels, {}, {});
    // Pointer equality: with a single group no new mesh is made.
    EXPECT_EQ(parts, (std::vector<boost::intrusive_ptr<Ky::KyaMesh>>{box}));
    EXPECT_EQ(labels, Labels(12, 0));
    const auto empty = MakeMesh({}, {});
    MeshUtil::DivideMeshPrimitivesByGroup(empty, parts, nullptr, labels, {}, {});
    // The box from the previous call is gone, so the output list is replaced, not appended to. A
    // mesh without triangles also comes back as itself.
    EXPECT_EQ(parts, (std::vector<boost::intrusive_ptr<Ky::KyaMesh>>{empty}));

    // Faces of the box apart (no link across a normal change): per-triangle normal indices go along.
    const auto& normalIndex = boost::get<std::vector<std::size_t>>(*box->GetNormalIndexArray());
    // Works on triangle numbers because the box stores one normal index per triangle; the two
    // halves of a side have the same index.
    const auto sameFace = [&](std::size_t a, std::size_t b) { return normalIndex[a] == normalIndex[b]; };
    MeshUtil::DivideMeshPrimitivesByGroup(box, parts, nullptr, labels, sameFace, {});
    ASSERT_EQ(parts.size(), 6u);
    for (std::size_t g = 0; g < 6; ++g) {
        auto const& part = *parts[g];
        EXPECT_EQ(part.GetVertexArray(), box->GetVertexArray());
        EXPECT_EQ(part.GetNormalArray(), box->GetNormalArray());
        ASSERT_EQ(part.GetVertexIndexArray()->size(), 2u);
        const auto& n = boost::get<std::vector<std::size_t>>(*part.GetNormalIndexArray());
        // The indices are picked per triangle but not renumbered, since the normal array is shared
        // whole: part 3 holds 3, 3.
        EXPECT_EQ(n, (std::vector<std::size_t>{g, g}));
        EXPECT_FALSE(part.GetColorIndexArray());
        EXPECT_EQ(part.GetCreaseAngle(), 0.0);
    }
}

// Runs the same grouping with one and with eight threads and requires identical labels, so
// numbering must not depend on which thread reaches a triangle first.
TEST(MeshUtilGrouping, WideWavesGiveTheSameLabelsOnEightThreads)
{
    // A book of pages on edge 0-1, each page with a leaf on its outer edge: the second and third waves hold
    // thousands of triangles and are expanded by several threads at once. The filter cuts every fifth leaf off.
    constexpr std::size_t kPages = 20000;
    // No coordinates are filled in; the expected groups follow from the indices alone.
    std::vector<ON_3dPoint> p(2 + 2 * kPages);
    std::vector<TriangleIndex> t;
    for (std::size_t k = 0; k < kPages; ++k) t.push_back({{0, 1, 2 + k}});
    for (std::size_t k = 0; k < kPages; ++k) t.push_back({{2 + k, 1, 2 + kPages + k}});
    const auto mesh = MakeMesh(p, t);
    // Page k is triangle k and its leaf is triangle 20000 + k. The second condition lets all links
    // between pages pass; a leaf is cut when its own number divides by 5, which happens for k = 0,
    // 5, 10 and so on.
    const MeshUtil::LinkFilter filter = [](std::size_t a, std::size_t b) {
        return std::max(a, b) % 5 != 0 || std::max(a, b) < kPages;
    };
    std::vector<Labels> results;
    std::vector<unsigned> counts;
    for (int threads : {1, 8}) {
        // The thread count is process-wide, so it is put back after each run to keep later tests
        // unaffected.
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threads);
        Labels labels;
        counts.push_back(MeshUtil::CreateNeighborMeshGroups(mesh, labels, nullptr, filter, {}));
        results.push_back(labels);
        omp_set_num_threads(previous);
    }
    // The book itself plus 20000 / 5 = 4000 single leaves: 4001 groups.
    EXPECT_EQ(counts[0], 1u + kPages / 5);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(results[1], results[0]);
    // Of 40000 triangles the 4000 cut leaves are missing from group 0, which leaves 36000.
    EXPECT_EQ(std::count(results[0].begin(), results[0].end(), 0u), std::ptrdiff_t(2 * kPages - kPages / 5));
}

TEST(MeshUtilGrouping, ObserverSeesTheWavesAndCanCancel)
{
    std::vector<TriangleIndex> t;
    Strip(t, 0, 4);
    Strip(t, 10, 2);
    auto mesh = MakeMesh(Line(16), t);
    Observer watching;
    Labels labels;
    EXPECT_EQ(MeshUtil::CreateNeighborMeshGroups(mesh, labels, &watching, {}, {}), 2u);
    // The run is announced with the number of triangles, 4 + 2.
    EXPECT_EQ(watching.begun, 6u);
    EXPECT_EQ(watching.groups, 2u);
    // A strip of four from its end: four waves and the empty one never starts; two for the pair.
    EXPECT_EQ(watching.waves, 6u);

    Observer cancelling;
    cancelling.cancel = true;
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
        MeshUtil::CreateNeighborMeshGroups(mesh, labels, &cancelling, {}, {});
        FAIL() << "not cancelled";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "canceled");
    }
    // The first triangle is labelled before the cancellation takes effect, so a cancelled run
    // leaves partial labels behind. Its group was not completed and is not reported.
    EXPECT_EQ(labels, (Labels{0, kU, kU, kU, kU, kU}));
    EXPECT_EQ(cancelling.groups, 0u);
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts{mesh};
    // Dividing passes the cancellation on as the same exception type and leaves the caller's parts
    // as they were.
    EXPECT_THROW(MeshUtil::DivideMeshPrimitivesByGroup(mesh, parts, &cancelling, labels, {}, {}), std::runtime_error);
    EXPECT_EQ(parts.size(), 1u);
}

TEST(MeshUtilEdges, ClassifiesSharpFreeAndMultipleEdges)
{
    using Pairs = MeshUtil::EdgePairs;
    // Two triangles on edge 0-1 folded at 90 degrees, a third standing on the same edge in a second case.
    const std::vector<ON_3dPoint> p{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, 0, 1}, {0.5, -1, 0}};
    struct Case {
        std::string name;
        std::vector<TriangleIndex> triangles;
        double degrees;
        Pairs sharp, free, multiple;
    };
    // An edge with two triangles is sharp when the angle between their normals exceeds the limit:
    // the 90 degree fold is sharp at 30 but not at 100, and with a limit of -1 even a flat pair at
    // 0 degrees counts. Three triangles on an edge make it multiple, whatever the angles. Pairs
    // have the lower vertex first and come in ascending order.
    const std::vector<Case> cases{
        {"single triangle", {{{0, 1, 2}}}, 30.0, {}, {{0, 1}, {0, 2}, {1, 2}}, {}},
        {"fold at 30", {{{0, 1, 2}}, {{1, 0, 3}}}, 30.0, {{0, 1}}, {{0, 2}, {0, 3}, {1, 2}, {1, 3}}, {}},
        {"fold at 100", {{{0, 1, 2}}, {{1, 0, 3}}}, 100.0, {}, {{0, 2}, {0, 3}, {1, 2}, {1, 3}}, {}},
        {"flat, negative angle", {{{0, 1, 2}}, {{1, 0, 4}}}, -1.0, {{0, 1}}, {{0, 2}, {0, 4}, {1, 2}, {1, 4}}, {}},
        {"three on one edge",
         {{{0, 1, 2}}, {{1, 0, 3}}, {{1, 0, 4}}},
         30.0,
         {},
         {{0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}},
         {{0, 1}}},
    };
    for (auto const& c : cases) {
        // One entry is put in each list beforehand to show that results are appended behind
        // existing content.
        Pairs sharp{{9, 9}}, free{{9, 9}}, multiple{{9, 9}};
        MeshUtil::GetSharpFreeMultiEdges(MakeMesh(p, c.triangles), c.degrees, sharp, free, multiple);
        Pairs expectSharp{{9, 9}}, expectFree{{9, 9}}, expectMultiple{{9, 9}};
        expectSharp.insert(expectSharp.end(), c.sharp.begin(), c.sharp.end());
        expectFree.insert(expectFree.end(), c.free.begin(), c.free.end());
        expectMultiple.insert(expectMultiple.end(), c.multiple.begin(), c.multiple.end());
        EXPECT_EQ(sharp, expectSharp) << c.name;
        EXPECT_EQ(free, expectFree) << c.name;
        EXPECT_EQ(multiple, expectMultiple) << c.name;
    }
    // The box's stored per-face normals: its twelve sides are sharp, its face diagonals not.
    boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh());
    ASSERT_TRUE(box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1))));
    Pairs sharp, free, multiple;
    MeshUtil::GetSharpFreeMultiEdges(box, 30.0, sharp, free, multiple);
    // Twelve triangles have 12 * 3 / 2 = 18 edges; the six diagonals have equal normals on both
    // sides and land in no list.
    EXPECT_EQ(sharp.size(), 12u);
    EXPECT_TRUE(free.empty());
    EXPECT_TRUE(multiple.empty());
    // Corners and normal indices outside their arrays are refused before anything is appended.
    EXPECT_THROW(MeshUtil::GetSharpFreeMultiEdges(MakeMesh(p, {{{0, 1, 5}}}), 30.0, sharp, free, multiple),
                 std::out_of_range);
    (*box->GetModifiableNormalArray()).resize(2);
    // The box refers to normals 0 to 5, so with two left its indices run past the end.
    EXPECT_THROW(MeshUtil::GetSharpFreeMultiEdges(box, 30.0, sharp, free, multiple), std::out_of_range);
    // Still the twelve from the first box call, so neither refused call added anything.
    EXPECT_EQ(sharp.size(), 12u);
}

TEST(MeshUtilEdges, SeparatesVerticesThatMeetInSinglePrecision)
{
    auto model = Ky::KymModel::CreateModel();
    struct Case {
        std::string name;
        std::vector<ON_3dPoint> in, out;
    };
    // The next float above 1. Since floats are 2^-23 apart there, 1 + 1e-8 rounds to 1 and meets
    // its neighbour.
    const double up = 1.0 + std::ldexp(1.0, -23);
    // The negative float nearest to zero; -1e-50 is far smaller and rounds to zero.
    const double tiny = -std::ldexp(1.0, -149);
    // The first vertex moves by one float step, in the direction in which it already differed as a
    // double. Only coordinates that differ are moved: the diagonal case changes x and y but keeps
    // z, and its third vertex, used by no triangle, stays.
    const std::vector<Case> cases{
        {"above one", {{1 + 1e-8, 0, 0}, {1, 0, 0}}, {{up, 0, 0}, {1, 0, 0}}},
        {"swapped", {{1, 0, 0}, {1 + 1e-8, 0, 0}}, {{1, 0, 0}, {1 + 1e-8, 0, 0}}},
        {"below zero", {{-1e-50, 2, 3}, {0, 2, 3}}, {{tiny, 2, 3}, {0, 2, 3}}},
        {"below negative zero", {{-1e-50, 2, 3}, {-0.0, 2, 3}}, {{tiny, 2, 3}, {-0.0, 2, 3}}},
        {"diagonal", {{1 + 1e-8, 1 + 1e-8, 5}, {1, 1, 5}, {7, 7, 7}}, {{up, up, 5}, {1, 1, 5}, {7, 7, 7}}},
        {"apart", {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
    };
    for (auto const& c : cases) {
        auto shape = model->Create<Ky::KymMesh>();
        shape->SetPrimitive(MakeMesh(c.in, {{{0, 1, 0}}}));
        // Read after SetPrimitive, so that the difference checked below comes from the separation
        // alone. It is expected even where no vertex moves, as in the case "apart".
        const auto before = shape->GetPrimitiveChangedCount();
        MeshUtil::SeparateFloatDegenVertex(shape);
        EXPECT_EQ(*shape->GetPrimitive()->GetVertexArray(), c.out) << c.name;
        EXPECT_NE(shape->GetPrimitiveChangedCount(), before) << c.name;
        EXPECT_EQ(std::signbit((*shape->GetPrimitive()->GetVertexArray())[0].x), std::signbit(c.out[0].x)) << c.name;
    }
}

// The vertices lie on the sphere, so the flat triangles stay inside it and the mesh can be checked
// by area from above and below.
TEST(MeshUtilSurface, MeshesASphereWithinTheTolerance)
{
    const ON_3dPoint c(1, -2, 3);
    for (double r : {1.0, 50.0}) {
        const double d = r * 1e-3;
        boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh());
        ASSERT_TRUE(MeshUtil::SetDataAsSphere(mesh, c, r, d));
        const auto& p = *mesh->GetVertexArray();
        const auto& t = *mesh->GetVertexIndexArray();
        ASSERT_GT(t.size(), 8u);
        for (auto const& v : p) EXPECT_NEAR(v.DistanceTo(c), r, 1e-9 * r);
        double area = 0.0, volume = 0.0;
        for (auto const& tri : t) {
            const ON_3dVector n = ON_CrossProduct(p[tri.index[1]] - p[tri.index[0]], p[tri.index[2]] - p[tri.index[0]]);
            area += 0.5 * n.Length();
            // Sums six times the signed volume about the centre; only its sign is used, which is
            // positive when the triangles wind outward.
            volume += ON_DotProduct(p[tri.index[0]] - c, n);
        }
        const double exact = 4.0 * ON_PI * r * r;
        EXPECT_LE(area, exact);
        // The tolerance is a thousandth of the radius, so at most 3 * 0.001 = 0.3 percent of the
        // area may be lost, at either radius.
        EXPECT_GE(area, exact * (1.0 - 3.0 * d / r));
        EXPECT_GT(volume, 0.0) << "outward winding";
        EXPECT_EQ(mesh->GetCreaseAngle(), 0.03490658503988659);
        // The sphere has one normal index per corner, unlike the box with one per triangle.
        // boost::get throws if the array holds the other kind.
        const auto& n = boost::get<std::vector<TriangleIndex>>(*mesh->GetNormalIndexArray());
        ASSERT_EQ(n.size(), t.size());
        const auto& normals = *mesh->GetNormalArray();
        for (std::size_t i = 0; i < t.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_GT(ON_DotProduct(normals[n[i].index[k]], p[t[i].index[k]] - c), 0.0);
        EXPECT_LE(mesh->GetUVArray()->size(), p.size());
        EXPECT_GT(mesh->GetUVArray()->size(), 0u);
    }
    // No sphere, no mesh: the primitive keeps what it had.
    boost::intrusive_ptr<Ky::KyaMesh> kept(new Ky::KyaMesh());
    ASSERT_TRUE(kept->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1))));
    const auto vertices = kept->GetVertexArray();
    // A radius of zero is refused through the return value, not an exception.
    EXPECT_FALSE(MeshUtil::SetDataAsSphere(kept, c, 0.0, 0.01));
    // The same array object, not just equal points.
    EXPECT_EQ(kept->GetVertexArray(), vertices);
}
