/*
 * Checks that meshes meeting along edges are brought to one facing and that a closed group ends up
 * facing outward. The first test covers the static helpers that build, cancel and count edge keys.
 * The others build small meshes, many of them pieces of one box, wrap them as shapes of a model
 * and turn some inside out. CreateMeshGroup reports which targets belong together and which of
 * them disagree, while Align changes the meshes themselves, so later steps of a test start from
 * the state an earlier Align left.
 */
#include <gtest/gtest.h>

#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <string>

#include "MeshToolsFixture.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/KyaMeshDirectionAligner.h"
#include "kytest/SolidBodies.h"

using Ky::KyaMeshDirectionAligner;
using KyMeshToolsTest::MakeMesh;
using KyMeshToolsTest::SixfoldVolume;
using KyMeshToolsTest::TriangleIndex;
using Aligner = KyaMeshDirectionAligner;
using MeshList = Aligner::MeshList;

namespace {

Aligner::EdgeKey Key(std::uint64_t a, std::uint64_t b)
{
    return Aligner::MakeEdgeKey(a, b);
}

boost::intrusive_ptr<Ky::KyaMesh> Box(ON_3dPoint const& a = ON_3dPoint(0, 0, 0),
                                      ON_3dPoint const& b = ON_3dPoint(1, 2, 3))
{
    boost::intrusive_ptr<Ky::KyaMesh> box(new Ky::KyaMesh());
    EXPECT_TRUE(box->SetDataAsBox(ON_BoundingBox(a, b)));
    return box;
}

// Triangles first .. last - 1 of the box as a mesh of their own, its vertices moved by shift.
boost::intrusive_ptr<Ky::KyaMesh> BoxPart(std::size_t first, std::size_t last, ON_3dVector const& shift)
{
    const auto box = Box();
    // The whole vertex array is copied, including vertices this part does not use, so the triangle
    // corners stay valid without renumbering.
    std::vector<ON_3dPoint> vertices(*box->GetVertexArray());
    for (auto& v : vertices) v += shift;
    const auto& all = *box->GetVertexIndexArray();
    return MakeMesh(
        vertices, std::vector<TriangleIndex>(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last)));
}

boost::intrusive_ptr<Ky::KymMesh> Shape(Ky::KymModel& model, boost::intrusive_ptr<Ky::KyaMesh> primitive)
{
    auto shape = model.Create<Ky::KymMesh>();
    shape->SetPrimitive(std::move(primitive));
    return shape;
}

// Turns a mesh inside out completely, winding and normals together. The normals are negated in
// place, so any other mesh holding the same array sees them change too.
void Reverse(Ky::KyaMeshPrimitive& mesh)
{
    mesh.ReverseFaces(false);
    if (auto normals = mesh.GetModifiableNormalArray())
        for (auto& n : *normals) n.Reverse();
}

std::vector<Aligner::Group> Groups(Aligner const& aligner)
{
    std::vector<Aligner::Group> groups;
    aligner.CreateMeshGroup(groups);
    return groups;
}

}  // namespace

TEST(MeshDirectionAligner, EdgeKeyListsCancelAndMatch)
{
    // The smaller index starts at bit 33 and the larger at bit 2; bit 0 is set when the side runs
    // from the larger index to the smaller. In sorted order Key(5, 3) therefore comes right behind
    // Key(3, 5).
    EXPECT_EQ(Key(3, 5), (3ull << 33) | (5ull << 2));
    EXPECT_EQ(Key(5, 3), (3ull << 33) | (5ull << 2) | 1u);
    // Only the low 31 bits of an index enter the key, so 0x80000003 counts as 3.
    EXPECT_EQ(Key(0x80000003ull, 1), Key(3, 1));

    struct CancelCase {
        std::string name;
        std::vector<Aligner::EdgeKey> keys, expected;
    };
    // The result is not a plain difference of counts. Two forward and one back leave nothing, as
    // the equal forward keys count as one and the backward key cancels it. One forward and two
    // back lose one pair, and the second backward key stays.
    const std::vector<CancelCase> cancels{
        {"opposite pair", {Key(1, 2), Key(2, 1)}, {}},
        {"same direction twice", {Key(1, 2), Key(1, 2)}, {Key(1, 2)}},
        {"two forward, one back", {Key(1, 2), Key(1, 2), Key(2, 1)}, {}},
        {"one forward, two back", {Key(1, 2), Key(2, 1), Key(2, 1)}, {Key(2, 1)}},
        {"distinct pairs", {Key(1, 2), Key(1, 3), Key(4, 2)}, {Key(1, 2), Key(1, 3), Key(4, 2)}},
        {"empty", {}, {}},
    };
    // Taken by value because the keys are sorted and then shortened in place. Sorting puts both
    // directions of a pair side by side.
    for (auto c : cancels) {
        std::sort(c.keys.begin(), c.keys.end());
        Aligner::CancelOppositeEdges(c.keys);
        EXPECT_EQ(c.keys, c.expected) << c.name;
    }

    struct MatchCase {
        std::string name;
        std::vector<Aligner::EdgeKey> a, b;
        std::size_t t;
        std::uint64_t same, opposite;
    };
    const std::vector<Aligner::EdgeKey> five{Key(1, 2), Key(2, 3), Key(2, 4), Key(2, 5), Key(3, 4)};
    // The lists are already written in key order, with Key(4, 3) ranking as the pair 3-4. In the
    // case that ends early, (1, 2) matches, then (2, 3), (2, 4) and (2, 5) find no partner and use
    // up t = 3, so the common (3, 4) is not reached and same stays 1 instead of 2.
    const std::vector<MatchCase> matches{
        {"both ways", {Key(1, 2), Key(2, 3), Key(4, 3)}, {Key(2, 1), Key(4, 3), Key(5, 6)}, 0, 1, 1},
        {"not more than t keys", {Key(1, 2), Key(2, 3), Key(4, 3)}, {Key(2, 1), Key(4, 3), Key(5, 6)}, 3, 0, 0},
        {"allowance enough", {Key(1, 2), Key(2, 3), Key(4, 3)}, {Key(2, 1), Key(4, 3), Key(5, 6)}, 2, 1, 1},
        {"allowance ends the walk", five, {Key(1, 2), Key(3, 4), Key(5, 6), Key(5, 7), Key(6, 7)}, 3, 1, 0},
        {"apart", {Key(1, 2), Key(1, 3)}, {Key(4, 5), Key(4, 6)}, 0, 0, 0},
        {"same lists", five, five, 0, 5, 0},
    };
    for (auto const& c : matches) {
        const auto m = Aligner::CountEdgeMatches(c.a, c.b, c.t);
        EXPECT_EQ(m.same, c.same) << c.name;
        EXPECT_EQ(m.opposite, c.opposite) << c.name;
    }

    // Halves round away from zero: 0.25 / 0.5 = 0.5 goes to 1 and -0.5 to -1, while 0.74 / 0.5 =
    // 1.48 goes to 1. A grid of zero or less leaves the point as it is.
    EXPECT_EQ(Aligner::SnapToGrid(ON_3dPoint(0.25, -0.25, 0.74), 0.5), ON_3dPoint(0.5, -0.5, 0.5));
    EXPECT_EQ(Aligner::SnapToGrid(ON_3dPoint(0.25, -0.25, 0.74), 0.0), ON_3dPoint(0.25, -0.25, 0.74));
    EXPECT_EQ(Aligner::SnapToGrid(ON_3dPoint(0.25, -0.25, 0.74), -1.0), ON_3dPoint(0.25, -0.25, 0.74));
}

TEST(MeshDirectionAligner, GroupsMeshesBySharedEdgesAndByCloseParallelEdges)
{
    auto model = Ky::KymModel::CreateModel();
    // The lower three faces and the upper three; the upper half reversed and moved 1e-4 off.
    const ON_3dVector apart(1e-4, -1e-4, 1e-4);
    const auto lower = Shape(*model, BoxPart(0, 6, ON_3dVector(0, 0, 0)));
    const auto upperPart = BoxPart(6, 12, apart);
    Reverse(*upperPart);
    const auto upper = Shape(*model, upperPart);
    Aligner aligner(MeshList{lower, upper});
    // With no tolerance set, the small shift leaves the halves without a common vertex position,
    // so no edge links them.
    auto groups = Groups(aligner);
    ASSERT_EQ(groups.size(), 2u);
    // The larger record seeds; equal sizes leave either first.
    for (auto const& g : groups) EXPECT_EQ(g.size(), 1u);

    aligner.SetEdgeDistanceTolerance(1e-3);
    aligner.SetEdgeAngleTolerance(ON_PI / 180.0);
    groups = Groups(aligner);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 2u);
    EXPECT_NE(groups[0][0].IsReverse(), groups[0][1].IsReverse());
    // Too far apart for the distance, or too steep for a zero angle: apart again.
    aligner.SetEdgeDistanceTolerance(1e-5);
    // The shift is about 1.7e-4 long, which is within 1e-3 but beyond 1e-5.
    EXPECT_EQ(Groups(aligner).size(), 2u);

    // The wider tolerance must be back before Align, or the halves would be handled as two
    // separate groups.
    aligner.SetEdgeDistanceTolerance(1e-3);
    MeshList reversed;
    aligner.Align(&reversed, nullptr);
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_EQ(reversed[0], upper);
    // Neither half is closed, so only the sum of both tells whether the box faces outward.
    EXPECT_GT(SixfoldVolume(*lower->GetPrimitive()) + SixfoldVolume(*upper->GetPrimitive()), 0.0);
    reversed.clear();
    // A second run on aligned meshes must find nothing left to reverse.
    aligner.Align(&reversed, nullptr);
    EXPECT_TRUE(reversed.empty());

    // Snapping the vertices together joins them through their shared edges alone.
    Reverse(*upper->GetModifiablePrimitive());
    // Align turned upper outward, so the Reverse above is what makes the halves disagree again.
    // This new aligner has no edge tolerances set.
    Aligner snapping(MeshList{lower, upper});
    // On a grid of 1e-2 the shifted coordinates fall onto the unshifted ones: 1.9999 and 2 both
    // become 2.
    snapping.SetVertexMergeTolerance(1e-2);
    groups = Groups(snapping);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NE(groups[0][0].IsReverse(), groups[0][1].IsReverse());
}

TEST(MeshDirectionAligner, FixedMeshesDecideAndContradictingOnesAreReported)
{
    auto model = Ky::KymModel::CreateModel();
    const auto a = Shape(*model, BoxPart(0, 6, ON_3dVector(0, 0, 0)));
    const auto bPart = BoxPart(6, 12, ON_3dVector(0, 0, 0));
    Reverse(*bPart);
    const auto b = Shape(*model, bPart);
    const double volumeA = SixfoldVolume(*a->GetPrimitive());

    // The fixed inside-out half keeps its facing and the other follows it.
    Aligner follow(MeshList{a, b});
    // Facing outward would mean reversing b. Fixing b rules that out, so a, which was right
    // before, is turned inside out to agree.
    follow.SetFixedMeshes({b});
    MeshList reversed;
    std::vector<MeshList> conflicts;
    follow.Align(&reversed, &conflicts);
    EXPECT_EQ(reversed, (MeshList{a}));
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(SixfoldVolume(*a->GetPrimitive()), -volumeA);

    // Both fixed, and they disagree: reported, and the flagged one is reversed anyway.
    Reverse(*a->GetModifiablePrimitive());
    // The Reverse above restores a to outward while b is still inside out, so the two fixed meshes
    // contradict each other.
    Aligner clash(MeshList{a, b});
    clash.SetFixedMeshes({a, b});
    reversed.clear();
    clash.Align(&reversed, &conflicts);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].size(), 2u);
    EXPECT_EQ(reversed.size(), 1u);
    // Both output lists are optional.
    clash.Align(nullptr, nullptr);

    // No targets: nothing is touched.
    std::vector<MeshList> untouched{{a}};
    Aligner().Align(&reversed, &untouched);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(MeshDirectionAligner, ReversesWithANegatedCopyOfSharedNormals)
{
    auto model = Ky::KymModel::CreateModel();
    // Two inside-out boxes sharing one normal array; a third mesh shares it too and is no target.
    const auto first = Box(), second = Box(ON_3dPoint(5, 0, 0), ON_3dPoint(6, 1, 1));
    Reverse(*first);
    Reverse(*second);
    // Both boxes are aligned to the axes and already reversed, so one array of negated normals
    // fits both. Sharing before the two Reverse calls would negate it twice.
    second->SetNormalArray(first->GetModifiableNormalArray());
    const auto bystander = Box();
    bystander->SetNormalArray(first->GetModifiableNormalArray());
    // Copied by value, to keep the values from before the alignment whatever happens to the array.
    const std::vector<ON_3dVector> shared = *first->GetNormalArray();
    const auto one = Shape(*model, first), two = Shape(*model, second);
    MeshList reversed;
    Ky::AlignMeshDirection(MeshList{one, two}, &reversed);
    EXPECT_EQ(reversed, (MeshList{one, two}));
    EXPECT_EQ(*bystander->GetNormalArray(), shared);
    for (auto const& shape : {one, two}) {
        auto const& mesh = *shape->GetPrimitive();
        EXPECT_GT(SixfoldVolume(mesh), 0.0);
        ASSERT_NE(mesh.GetNormalArray(), bystander->GetNormalArray());
        // Each normal negated once, and every triangle's normal points along its winding.
        const auto& normals = *mesh.GetNormalArray();
        // This form of boost::get throws if the index array holds the other alternative; here it
        // must hold one normal index per triangle.
        const auto& index = boost::get<std::vector<std::size_t>>(*mesh.GetNormalIndexArray());
        const auto& p = *mesh.GetVertexArray();
        const auto& t = *mesh.GetVertexIndexArray();
        for (std::size_t i = 0; i < t.size(); ++i) {
            // Negating the common array in place for each of the two targets would give back the
            // old values here and fail.
            EXPECT_EQ(normals[index[i]], -shared[index[i]]);
            EXPECT_GT(ON_DotProduct(normals[index[i]], ON_CrossProduct(p[t[i].index[1]] - p[t[i].index[0]],
                                                                       p[t[i].index[2]] - p[t[i].index[0]])),
                      0.0);
        }
    }
}

TEST(MeshDirectionAligner, LeavesOutTargetsWithoutTrianglesAndRefusesBadCorners)
{
    auto model = Ky::KymModel::CreateModel();
    const auto inside = Box();
    Reverse(*inside);
    const auto closed = Shape(*model, inside);
    auto none = model->Create<Ky::KymMesh>();
    const auto empty = Shape(*model, MakeMesh({}, {}));
    const auto noTriangles = Shape(*model, MakeMesh({ON_3dPoint(0, 0, 0)}, {}));
    // Wound to face -z at height 1. Measured from the origin its sixfold volume would be -1, which
    // would look inside out, but measured from its own centre it is 0.
    const auto flat = Shape(*model, MakeMesh({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{{0, 2, 1}}}));

    Aligner aligner(MeshList{none, closed, empty, noTriangles, flat});
    const auto groups = Groups(aligner);
    ASSERT_EQ(groups.size(), 2u);
    // A MeshID keeps the position in the target list, so skipped targets leave gaps: 1 and 4, not
    // 0 and 1.
    EXPECT_EQ(groups[0], (Aligner::Group{Aligner::MeshID(1, false)}));
    EXPECT_EQ(groups[1], (Aligner::Group{Aligner::MeshID(4, false)}));
    MeshList reversed;
    aligner.Align(&reversed, nullptr);
    // The flat open triangle encloses no volume about its own centre and stays.
    EXPECT_EQ(reversed, (MeshList{closed}));

    // A corner outside its vertex array stops the run before any mesh changes.
    Reverse(*closed->GetModifiablePrimitive());
    // Corner 3 is one past the last of three vertices.
    const auto bad = Shape(*model, MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 3}}}));
    reversed.clear();
    EXPECT_THROW(Ky::AlignMeshDirection(MeshList{closed, bad}, &reversed), std::out_of_range);
    EXPECT_TRUE(reversed.empty());
    // The closed box stands before the bad mesh in the list and still has to be inside out after
    // the throw.
    EXPECT_LT(SixfoldVolume(*closed->GetPrimitive()), 0.0);
    EXPECT_THROW(Ky::AlignMeshDirection(MeshList{bad}, &reversed), std::out_of_range);
}

TEST(MeshDirectionAligner, TurnsAnInsideOutProxyMeshOfAnInstanceOutward)
{
    auto model = Ky::KymModel::CreateModel();
    for (bool useSphere : {false, true}) {
        SCOPED_TRACE(useSphere ? "sphere" : "box");
        const KyTest::SolidBody solid = useSphere
                                            ? KyTest::MakeSphereSolid(*model, ON_3dPoint(1, 2, 3), 2.0)
                                            : KyTest::MakeBoxSolid(*model, ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
        const auto shape = solid.body->Tessellate(0.01, 0.2617993877991494, 8.0, nullptr);
        ASSERT_TRUE(shape);
        auto& body = dynamic_cast<Ky::KyaMeshBody&>(*shape->GetModifiablePrimitive());
        // Inside out: every face mesh's winding reversed and the shared normals negated in place.
        for (auto const& [face, faceMesh] : body.GetAllTessellatedFaces()) faceMesh->ReverseFaces(false);
        // Negated once through the body, since the face meshes share this array. Doing it per face
        // would cancel out for an even number of faces.
        for (auto& n : *body.GetModifiableNormalArray()) n.Reverse();
        ASSERT_LT(SixfoldVolume(body), 0.0);
        // The key repeats the 0.01 and 8.0 given to Tessellate. The instance reaches the shape
        // through its child body's proxy meshes.
        solid.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.01, 8.0), shape);
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(solid.body);

        MeshList reversed;
        Ky::AlignMeshDirection(instance, &reversed);
        // The body counts as one mesh: its shape is listed once, however many faces it has.
        ASSERT_EQ(reversed, (MeshList{shape}));
        auto const& mesh = dynamic_cast<Ky::KyaMeshBody const&>(*shape->GetPrimitive());
        EXPECT_GT(SixfoldVolume(mesh), 0.0);
        // Winding and normals agree in the body and in every face mesh, which still share the body's normals.
        const auto& normals = *mesh.GetNormalArray();
        // Corners of the face meshes index the body's vertex array, so one array serves all faces.
        const auto& p = *mesh.GetVertexArray();
        std::size_t agreeing = 0, triangles = 0;
        for (auto const& [face, faceMesh] : mesh.GetAllTessellatedFaces()) {
            EXPECT_EQ(faceMesh->GetNormalArray(), mesh.GetNormalArray());
            const auto& t = *faceMesh->GetVertexIndexArray();
            const auto& n = boost::get<std::vector<TriangleIndex>>(*faceMesh->GetNormalIndexArray());
            for (std::size_t i = 0; i < t.size(); ++i, ++triangles) {
                const ON_3dVector area =
                    ON_CrossProduct(p[t[i].index[1]] - p[t[i].index[0]], p[t[i].index[2]] - p[t[i].index[0]]);
                // Corner normals differ on the sphere, so their sum stands in for the triangle's
                // direction. The strict comparison counts a triangle without area as disagreeing.
                agreeing +=
                    ON_DotProduct(normals[n[i].index[0]] + normals[n[i].index[1]] + normals[n[i].index[2]], area) > 0.0;
            }
        }
        EXPECT_EQ(agreeing, triangles);
        reversed.clear();
        Ky::AlignMeshDirection(instance, &reversed);
        EXPECT_TRUE(reversed.empty());
    }
    MeshList reversed;
    // A null instance is accepted and reverses nothing.
    Ky::AlignMeshDirection(boost::intrusive_ptr<Ky::KymInstance>(), &reversed);
    EXPECT_TRUE(reversed.empty());
}

TEST(MeshDirectionAligner, MergesEveryEquallyGoodRecordInOnePass)
{
    auto model = Ky::KymModel::CreateModel();
    // A row of unit squares at x = 0 .. 4 (vertices 2x bottom, 2x + 1 top), all counter-clockwise seen from +z.
    std::vector<ON_3dPoint> row;
    for (int x = 0; x <= 4; ++x) row.emplace_back(x, 0, 0), row.emplace_back(x, 1, 0);
    const auto squares = [&](std::vector<int> const& xs) {
        std::vector<TriangleIndex> t;
        for (int x : xs) {
            const std::size_t a = 2 * x, b = 2 * x + 2, c = 2 * x + 3, d = 2 * x + 1;
            t.push_back({{a, b, c}});
            t.push_back({{a, c, d}});
        }
        return t;
    };
    // The middle piece (two squares, six free edges) seeds; both ends share one edge with it, the right one wound
    // the other way.
    const auto left = Shape(*model, MakeMesh(row, squares({0})));
    const auto middle = Shape(*model, MakeMesh(row, squares({1, 2})));
    const auto rightPart = MakeMesh(row, squares({3}));
    rightPart->ReverseFaces(false);
    const auto right = Shape(*model, rightPart);
    // The middle piece goes last, so that it can lead the group only by its number of free edges
    // and not by its place in the list.
    Aligner aligner(MeshList{left, right, middle});
    const auto groups = Groups(aligner);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][0], Aligner::MeshID(2, false));
    // Both ends tie with one shared edge each, so their order within the group is left open and
    // they are searched for.
    EXPECT_TRUE(std::find(groups[0].begin(), groups[0].end(), Aligner::MeshID(0, false)) != groups[0].end());
    EXPECT_TRUE(std::find(groups[0].begin(), groups[0].end(), Aligner::MeshID(1, true)) != groups[0].end());
    // Flat: no volume to turn the group over, so only the disagreeing end is reversed.
    MeshList reversed;
    aligner.Align(&reversed, nullptr);
    EXPECT_EQ(reversed, (MeshList{right}));
}
