// The mesh tools on the million-triangle torus sample.
#include <gtest/gtest.h>
#include <omp.h>
#include <tbb/global_control.h>

#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <cmath>
#include <memory>
#include <random>

#include "MeshToolsFixture.h"
#include "kytessellation/KyaMeshDirectionAligner.h"
#include "kytessellation/KyaMeshEdgeTable.h"
#include "kytessellation/KyaPolygonSlicer.h"
#include "kytessellation/MeshUtil.h"
#include "kytest/TestData.h"

namespace MeshUtil = Ky::MeshUtil;
using KyMeshToolsTest::kTorusMajor;
using KyMeshToolsTest::kTorusMinor;
using KyMeshToolsTest::SixfoldVolume;
using KyMeshToolsTest::TriangleIndex;
using MeshList = Ky::KyaMeshDirectionAligner::MeshList;

namespace {

// Runs with n threads in OpenMP and oneTBB.
struct Threads {
    // The constructor reads the old OpenMP limit while initialising members, before the body
    // overwrites it. The oneTBB limit lasts as long as the control member, so both settings end
    // with the object's scope.
    explicit Threads(int n)
        : control(tbb::global_control::max_allowed_parallelism, std::size_t(n)), previous(omp_get_max_threads())
    {
        omp_set_num_threads(n);
    }
    ~Threads() { omp_set_num_threads(previous); }
    // A cap, not a demand: where several such controls are alive, oneTBB applies the smallest
    // value.
    tbb::global_control control;
    int previous;
};

// Loads the sample afresh for each test. Absent test data skips the test, while a file that is
// found but does not load, or has another triangle count, fails it.
class TorusMeshTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto file = KyTest::FindTestData(KyMeshToolsTest::kTorusSample);
        if (!file) GTEST_SKIP() << "test data absent: " << KyMeshToolsTest::kTorusSample;
        torus = KyMeshToolsTest::LoadSampleMesh(*file);
        ASSERT_TRUE(torus);
        // The tests' literal counts rest on this size: 1000000 triangles give 3000000 triangle
        // sides.
        ASSERT_EQ(torus->GetVertexIndexArray()->size(), 1000000u);
    }

    // The sector (of count) about the z axis that holds the triangle's first corner.
    std::size_t Sector(std::size_t triangle, std::size_t count) const
    {
        // Only the first corner decides, so a triangle that straddles a sector border still
        // belongs to exactly one sector.
        const ON_3dPoint& p = (*torus->GetVertexArray())[(*torus->GetVertexIndexArray())[triangle].index[0]];
        // atan2 lies in [-pi, pi], so a lies in [0, 2 pi].
        const double a = std::atan2(p.y, p.x) + ON_PI;
        // At a = 2 pi the quotient equals count, which is no valid sector, hence the min. With
        // count 16, a point on the positive x axis has a = pi and falls in sector 8, while a = 2
        // pi gives 16 and is clamped to 15.
        return std::min(count - 1, std::size_t(a / (2.0 * ON_PI) * double(count)));
    }

    MeshUtil::LinkFilter SectorFilter(std::size_t count) const
    {
        // The filter captures the fixture by pointer and reads the torus at each call, so it must
        // not outlive the test.
        return [this, count](std::size_t a, std::size_t b) { return Sector(a, count) == Sector(b, count); };
    }

    boost::intrusive_ptr<Ky::KyaMesh> torus;
};

// Reversed winding and a negated copy of the normals, as an inside-out mesh has them.
void TurnInsideOut(Ky::KyaMeshPrimitive& mesh)
{
    // The index arrays are replaced by private copies before ReverseFaces runs, so that meshes
    // sharing the old arrays keep their winding.
    mesh.SetVertexIndexArray(std::make_shared<std::vector<TriangleIndex>>(*mesh.GetVertexIndexArray()));
    if (auto n = mesh.GetNormalIndexArray())
        mesh.SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(*n));
    // Turning the winding and the normals together leaves them in agreement with each other.
    // AgreeingTriangles therefore cannot tell an inside-out mesh from a correct one; the sign of
    // SixfoldVolume is needed for that.
    mesh.ReverseFaces(false);
    if (auto normals = mesh.GetNormalArray()) {
        auto copy = std::make_shared<std::vector<ON_3dVector>>(*normals);
        for (auto& v : *copy) v.Reverse();
        mesh.SetNormalArray(copy);
    }
}

// The copy is a mesh object of its own, so giving it new arrays, as TurnInsideOut does, leaves the
// source mesh holding its old ones.
boost::intrusive_ptr<Ky::KyaMesh> ShallowCopy(Ky::KyaMesh& mesh)
{
    boost::intrusive_ptr<Ky::KyaMesh> copy(new Ky::KyaMesh());
    mesh.ShallowCopy(copy);
    return copy;
}

// Triangles whose corner normals point along their winding.
std::size_t AgreeingTriangles(Ky::KyaMeshPrimitive const& mesh)
{
    const auto& p = *mesh.GetVertexArray();
    const auto& t = *mesh.GetVertexIndexArray();
    const auto& normals = *mesh.GetNormalArray();
    // boost::get throws unless the normal indices are stored per triangle, so this helper works
    // only for meshes indexed that way.
    const auto& n = boost::get<std::vector<TriangleIndex>>(*mesh.GetNormalIndexArray());
    std::size_t agreeing = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const ON_3dVector area =
            ON_CrossProduct(p[t[i].index[1]] - p[t[i].index[0]], p[t[i].index[2]] - p[t[i].index[0]]);
        // The three corner normals are summed and compared with the winding's cross product. The
        // test is strict, so a triangle without area counts as not agreeing.
        agreeing += ON_DotProduct(normals[n[i].index[0]] + normals[n[i].index[1]] + normals[n[i].index[2]], area) > 0.0;
    }
    return agreeing;
}

// Every key of the meshes' triangles together, counted forwards and backwards.
bool EveryEdgeRunsBothWays(std::vector<boost::intrusive_ptr<Ky::KyaMesh>> const& parts)
{
    auto all = std::make_shared<std::vector<TriangleIndex>>();
    for (auto const& part : parts)
        all->insert(all->end(), part->GetVertexIndexArray()->begin(), part->GetVertexIndexArray()->end());
    boost::intrusive_ptr<Ky::KyaMesh> joined(new Ky::KyaMesh());
    // Only indices are joined. This works because the parts index one common vertex array, so an
    // edge on the border of two parts gets the same key from both.
    joined->SetVertexIndexArray(all);
    const Ky::KyaMeshEdgeTable table(joined);
    const auto& sorted = table.GetSortedEdges();
    // An odd count already means an unpaired side, and the loop below relies on an even count to
    // read k + 1 within bounds.
    if (sorted.size() % 2) return false;
    // Equal keys stand next to each other, so each step expects one pair with opposite directions.
    // Keys a a b b pass if each pair is opposed; a a a a fails because the entry at k + 2 repeats
    // the key, which means more than two triangles on one edge.
    for (std::size_t k = 0; k < sorted.size(); k += 2)
        if (sorted[k]->m_key != sorted[k + 1]->m_key || sorted[k]->IsReverse() == sorted[k + 1]->IsReverse() ||
            (k + 2 < sorted.size() && sorted[k + 2]->m_key == sorted[k]->m_key))
            return false;
    return true;
}

}  // namespace

TEST_F(TorusMeshTools, IsClosedWithoutSharpEdgesAndOneGroup)
{
    const Ky::KyaMeshEdgeTable table(torus);
    const auto& sorted = table.GetSortedEdges();
    // Asserted rather than expected, because the loop reads entries in pairs. In a closed mesh
    // these sides form 1500000 edges.
    ASSERT_EQ(sorted.size(), 3000000u);
    std::size_t bad = 0;
    for (std::size_t k = 0; k < sorted.size(); k += 2)
        bad += sorted[k]->m_key != sorted[k + 1]->m_key || sorted[k]->IsReverse() == sorted[k + 1]->IsReverse() ||
               (k + 2 < sorted.size() && sorted[k + 2]->m_key == sorted[k]->m_key);
    EXPECT_EQ(bad, 0u);

    MeshUtil::EdgePairs sharp, free, multiple;
    MeshUtil::GetSharpFreeMultiEdges(torus, 30.0, sharp, free, multiple);
    EXPECT_TRUE(sharp.empty());
    EXPECT_TRUE(free.empty());
    EXPECT_TRUE(multiple.empty());

    std::vector<unsigned> labels;
    // With no link filter, nothing separates neighbours, so the whole torus must come out as group
    // 0.
    EXPECT_EQ(MeshUtil::CreateNeighborMeshGroups(torus, labels, nullptr, {}, {}), 1u);
    EXPECT_EQ(labels, std::vector<unsigned>(1000000u, 0u));
}

TEST_F(TorusMeshTools, PlanesThroughTheAxisAndTheMiddleGiveTwoCirclesEach)
{
    const auto& p = *torus->GetVertexArray();
    const auto& t = *torus->GetVertexIndexArray();
    const auto& normalIndex = boost::get<std::vector<TriangleIndex>>(*torus->GetNormalIndexArray());
    struct Case {
        const char* name;
        ON_Plane plane;
        // The distance of a point from the circle it should lie on.
        double (*offCircle)(ON_3dPoint const&);
    };
    const Case cases[] = {
        {"z = 0", ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)),
         [](ON_3dPoint const& q) {
             // This plane cuts the torus in two concentric circles about the z axis. The error is
             // the distance to the nearer one plus the height off the plane.
             const double r = std::hypot(q.x, q.y);
             return std::min(std::fabs(r - (kTorusMajor - kTorusMinor)), std::fabs(r - (kTorusMajor + kTorusMinor))) +
                    std::fabs(q.z);
         }},
        {"y = 0", ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0)),
         [](ON_3dPoint const& q) {
             // This plane cuts the tube in two circles of radius kTorusMinor, centred at x =
             // +kTorusMajor and x = -kTorusMajor. Taking |x| folds both onto one.
             return std::fabs(std::hypot(std::fabs(q.x) - kTorusMajor, q.z) - kTorusMinor) + std::fabs(q.y);
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const Ky::KyaPolygonSlicer slicer(1e-9, p, t, normalIndex, *torus->GetNormalArray(), c.plane, false);
        auto const& lines = slicer.GetPolyline();
        ASSERT_EQ(lines.size(), 2u);
        double worst = 0.0;
        for (auto const& [points, closed] : lines) {
            EXPECT_TRUE(closed);
            EXPECT_GT(points.size(), 100u);
            for (auto const& info : points) {
                worst = std::max(worst, c.offCircle(info.point));
                EXPECT_NEAR(info.normal.Length(), 1.0, 1e-9);
            }
        }
        // The slicer cuts flat triangles, so its points may lie slightly off the ideal circles;
        // the bound leaves room for that.
        EXPECT_LT(worst, 1e-3);
    }
}

TEST_F(TorusMeshTools, AlignTurnsTheInsideOutTorusAndSectorsReversedAtRandom)
{
    auto model = Ky::KymModel::CreateModel();
    auto inside = ShallowCopy(*torus);
    TurnInsideOut(*inside);
    // Confirms that the input really is inside out; otherwise the checks after the alignment would
    // prove nothing.
    ASSERT_LT(SixfoldVolume(*inside), 0.0);
    auto shape = model->Create<Ky::KymMesh>();
    shape->SetPrimitive(inside);
    MeshList reversed;
    Ky::AlignMeshDirection(MeshList{shape}, &reversed);
    EXPECT_EQ(reversed, (MeshList{shape}));
    EXPECT_GT(SixfoldVolume(*shape->GetPrimitive()), 0.0);
    EXPECT_EQ(AgreeingTriangles(*shape->GetPrimitive()), 1000000u);

    // Sixteen sectors sharing the torus's arrays, some turned inside out.
    const std::vector<ON_3dVector> normalsBefore = *torus->GetNormalArray();
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts;
    std::vector<unsigned> labels;
    MeshUtil::DivideMeshPrimitivesByGroup(torus, parts, nullptr, labels, SectorFilter(16), {});
    ASSERT_EQ(parts.size(), 16u);
    // The fixed seed makes the same choice of sectors on every run.
    std::mt19937 rng(41);
    MeshList shapes;
    std::size_t turned = 0;
    for (auto const& part : parts) {
        EXPECT_EQ(part->GetVertexArray(), torus->GetVertexArray());
        if (rng() % 2) {
            TurnInsideOut(*part);
            ++turned;
        }
        shapes.push_back(model->Create<Ky::KymMesh>());
        shapes.back()->SetPrimitive(part);
    }
    // With no sector or all sixteen turned, the parts would already agree with one another and the
    // mixed case would go untested.
    ASSERT_GT(turned, 0u);
    ASSERT_LT(turned, 16u);
    reversed.clear();
    Ky::AlignMeshDirection(shapes, &reversed);
    EXPECT_EQ(reversed.size(), turned);
    EXPECT_TRUE(EveryEdgeRunsBothWays(parts));
    double volume = 0.0;
    for (auto const& part : parts) {
        // One sector is an open surface, so its own value does not tell inside from outside. Only
        // the sum over all parts, which together close the torus, has a meaningful sign.
        volume += SixfoldVolume(*part);
        EXPECT_EQ(AgreeingTriangles(*part), part->GetVertexIndexArray()->size());
    }
    EXPECT_GT(volume, 0.0);
    // The parts started out sharing this array, so neither the turning nor the alignment may have
    // written into it.
    EXPECT_EQ(*torus->GetNormalArray(), normalsBefore);
}

TEST_F(TorusMeshTools, ResultsDoNotDependOnTheThreadCount)
{
    struct Result {
        std::vector<unsigned> labels;
        unsigned groups = 0;
        MeshUtil::EdgePairs sharp, free, multiple;
        std::vector<bool> flipped;
        // The comparison is member by member and element by element, so the order of labels and
        // edges must match too, not just their number.
        bool operator==(Result const&) const = default;
    };
    const auto run = [this](int threads) {
        Threads scope(threads);
        Result r;
        r.groups = MeshUtil::CreateNeighborMeshGroups(torus, r.labels, nullptr, SectorFilter(64), {});
        // The low threshold yields sharp edges on this smooth torus, where 30.0 finds none, so
        // there is a list to compare.
        MeshUtil::GetSharpFreeMultiEdges(torus, 0.5, r.sharp, r.free, r.multiple);
        auto model = Ky::KymModel::CreateModel();
        std::vector<boost::intrusive_ptr<Ky::KyaMesh>> parts;
        std::vector<unsigned> labels;
        MeshUtil::DivideMeshPrimitivesByGroup(torus, parts, nullptr, labels, SectorFilter(64), {});
        // Seeded anew in each run, so both thread counts turn the same parts, provided the parts
        // arrive in the same order.
        std::mt19937 rng(7);
        MeshList shapes;
        for (auto const& part : parts) {
            if (rng() % 3 == 0) TurnInsideOut(*part);
            shapes.push_back(model->Create<Ky::KymMesh>());
            shapes.back()->SetPrimitive(part);
        }
        MeshList reversed;
        Ky::AlignMeshDirection(shapes, &reversed);
        // Each run creates its own shapes, so their pointers cannot be compared between runs. One
        // flag per shape, in part order, can be.
        for (auto const& s : shapes)
            r.flipped.push_back(std::find(reversed.begin(), reversed.end(), s) != reversed.end());
        return r;
    };
    const Result one = run(1), eight = run(8);
    EXPECT_EQ(one.groups, 64u);
    EXPECT_FALSE(one.sharp.empty());
    EXPECT_TRUE(one == eight);
}
