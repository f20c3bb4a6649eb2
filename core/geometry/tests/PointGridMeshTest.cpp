/*
 * Tests the conversion of labelled grid points into triangle meshes, where a point stands for the
 * centre of a cell and each label gets one mesh of its cells' outer faces. GridFixture turns
 * integer cell indices into points on a grid, and Convert() can be called again after the labels
 * or colours of that grid are changed. The results are judged by triangle and vertex counts, by
 * how directed edges pair up, and by enclosed volume, which must equal the number of cells times
 * the volume of one.
 */
#include <KyaMeshPrimitive.h>
#include <gtest/gtest.h>
#include <kygeometry/PointGridMesh.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPointSetGrid.h>

#include <boost/variant/get.hpp>
#include <cmath>
#include <map>
#include <random>

namespace {

using namespace Ky;
using Cells = std::vector<std::array<int, 3>>;
using Axes = KymPointSetGrid::Axes;

const Axes kUnit = {ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)};

struct GridFixture {
    boost::intrusive_ptr<KymModel> model = KymModel::CreateModel();
    // Must stay declared after model: members are initialised in declaration order, and this one
    // is created through it.
    boost::intrusive_ptr<KymPointSetGrid> grid = model->Create<KymPointSetGrid>();

    GridFixture(const Cells& cells, const Axes& axes = kUnit, ON_3dPoint origin = ON_3dPoint(0.5, -2, 3))
    {
        grid->SetGridAxis(axes);
        grid->SetGridOrigin(origin);
        std::vector<ON_3fPoint> points;
        // Points are stored in single precision, so with skewed axes they lie slightly off the
        // exact cell centres.
        for (const auto& c : cells) points.emplace_back(origin + c[0] * axes[0] + c[1] * axes[1] + c[2] * axes[2]);
        grid->SetPoints(points);
    }
    auto Convert() const { return KyaConvertPointSetGridToMesh(grid); }
};

// Each entry of the index array holds the three corners of a triangle, so its size is the triangle
// count itself.
size_t Triangles(const boost::intrusive_ptr<KymMesh>& mesh)
{
    return mesh->GetPrimitive()->GetVertexIndexArray()->size();
}

// Every directed edge once and its reverse once: closed and consistently oriented.
void ExpectClosedOriented(const KyaMeshPrimitive& mesh)
{
    std::map<std::pair<size_t, size_t>, int> edges;
    for (const auto& t : *mesh.GetVertexIndexArray())
        for (int k = 0; k < 3; ++k) ++edges[{t.index[k], t.index[(k + 1) % 3]}];
    // This is stricter than being closed: where two cells of one mesh touch along just an edge,
    // four faces meet there and a directed edge can occur twice, which fails here.
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1);
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
}

TEST(PointGridMeshTest, BoxesAndSharedFaces)
{
    GridFixture one({{0, 0, 0}});
    auto result = one.Convert();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].first, 0);
    EXPECT_EQ(result[0].second->GetPrimitive()->GetVertexArray()->size(), 8u);
    EXPECT_EQ(Triangles(result[0].second), 12u);
    EXPECT_NEAR(result[0].second->GetPrimitive()->CalcVolume(ON_3dPoint::Origin), 1.0, 1e-12);
    ON_BoundingBox box;
    // A default box is invalid, so the first point replaces it and the later ones make it grow.
    for (const auto& p : *result[0].second->GetPrimitive()->GetVertexArray()) box.Set(p, box.IsValid());
    // The point is the cell's centre, so the lower corner is the origin (0.5, -2, 3) less half a
    // step along each axis.
    EXPECT_EQ(box.m_min, ON_3dPoint(0, -2.5, 2.5));

    GridFixture two({{0, 0, 0}, {1, 0, 0}});
    result = two.Convert();
    ASSERT_EQ(result.size(), 1u);
    // The shared face is dropped from both cells: 2 * 6 - 2 = 10 faces, two triangles each. Its 4
    // corners are shared too, so 16 - 4 = 12 vertices remain.
    EXPECT_EQ(Triangles(result[0].second), 20u);
    EXPECT_EQ(result[0].second->GetPrimitive()->GetVertexArray()->size(), 12u);

    two.grid->SetSegments({4, 2});
    result = two.Convert();
    ASSERT_EQ(result.size(), 2u);
    // Results come in ascending label order, not in point order: the second cell's label 2
    // precedes the first cell's 4.
    EXPECT_EQ(result[0].first, 2);
    EXPECT_EQ(result[1].first, 4);
    for (const auto& [label, mesh] : result) {
        // Between different labels the common face is kept on both sides, so each box is closed by
        // itself with 12 triangles.
        EXPECT_EQ(Triangles(mesh), 12u);
        ExpectClosedOriented(*mesh->GetPrimitive());
    }
    // Compares the pointers, not the contents: the meshes of one conversion share a single vertex
    // array.
    EXPECT_EQ(result[0].second->GetPrimitive()->GetVertexArray(), result[1].second->GetPrimitive()->GetVertexArray());

    two.grid->SetSegments({7});  // not one per point: the first label for all
    result = two.Convert();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].first, 7);
    EXPECT_EQ(Triangles(result[0].second), 20u);
}

TEST(PointGridMeshTest, ColorsAreMeanedPerCorner)
{
    GridFixture two({{0, 0, 0}, {1, 0, 0}});
    two.grid->SetColors({ON_Color(10, 20, 31, 0), ON_Color(21, 40, 0, 255)});
    auto result = two.Convert();
    ASSERT_EQ(result.size(), 1u);
    const auto primitive = result[0].second->GetPrimitive();
    const auto colors = primitive->GetColorArray();
    const auto vertices = primitive->GetVertexArray();
    ASSERT_TRUE(colors);
    ASSERT_EQ(colors->size(), vertices->size());
    for (size_t v = 0; v < vertices->size(); ++v) {
        const double x = (*vertices)[v].x;  // cell 0 spans x 0..1, cell 1 x 1..2
        // Corners at x = 1 touch both cells and get the mean of each channel, alpha included,
        // rounded down: (10 + 21) / 2 = 15.5 gives 15 and (0 + 255) / 2 = 127.5 gives 127.
        const ON_Color expected = x < 0.75   ? ON_Color(10, 20, 31, 0)
                                  : x > 1.25 ? ON_Color(21, 40, 0, 255)
                                             : ON_Color(15, 30, 15, 127);
        EXPECT_EQ(unsigned((*colors)[v]), unsigned(expected)) << v;
    }
    const auto& perCorner = boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(*primitive->GetColorIndexArray());
    // There is one colour per vertex, so the colour indices equal the vertex indices.
    EXPECT_EQ(perCorner, *primitive->GetVertexIndexArray());

    // One colour for two points is not a colour per point: it becomes the colour of the whole mesh
    // and no colour array is made.
    two.grid->SetColors({ON_Color(1, 2, 3)});
    result = two.Convert();
    EXPECT_FALSE(result[0].second->GetPrimitive()->GetColorArray());
    EXPECT_EQ(unsigned(result[0].second->GetColor()), unsigned(ON_Color(1, 2, 3)));
}

TEST(PointGridMeshTest, EachLabelIsClosedOutwardWithCellVolume)
{
    const Axes skewed = {ON_3dVector(1, 0, 0), ON_3dVector(0.4, 1.2, 0), ON_3dVector(0.3, -0.2, 0.7)};
    for (const Axes& axes : {kUnit, skewed}) {
        // The volume of one cell: 1 for the unit axes, 1 * 1.2 * 0.7 = 0.84 for the skewed ones.
        const double det = std::abs(ON_TripleProduct(axes[0], axes[1], axes[2]));
        // A 6 x 5 x 4 block in three slabs along x, and an L of one more label beside it.
        Cells cells;
        std::vector<unsigned short> segments;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 5; ++y)
                for (int z = 0; z < 4; ++z) {
                    cells.push_back({x, y, z});
                    segments.push_back(static_cast<unsigned short>(x / 2));
                }
        // The L starts at x = 8 while the block ends at x = 5, so it touches no other label; the
        // slabs do touch and test the doubled walls.
        for (const std::array<int, 3>& c : Cells{{8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {8, 1, 0}, {8, 2, 0}}) {
            cells.push_back(c);
            segments.push_back(9);
        }
        GridFixture fixture(cells, axes);
        fixture.grid->SetSegments(segments);
        const auto result = fixture.Convert();
        ASSERT_EQ(result.size(), 4u);
        const size_t expectedCells[] = {40, 40, 40, 5};
        for (size_t i = 0; i < result.size(); ++i) {
            const auto primitive = result[i].second->GetPrimitive();
            ExpectClosedOriented(*primitive);
            // The volume of a closed mesh does not depend on the reference point, so one away from
            // the origin must give the same value.
            EXPECT_NEAR(primitive->CalcVolume(ON_3dPoint(-3, 7, 1)), double(expectedCells[i]) * det, 1e-9);
            EXPECT_EQ(result[i].second->GetModel(), fixture.model.get());
        }
    }
}

TEST(PointGridMeshTest, RandomCellsKeepVolumeAndBalancedEdges)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> u(-5, 5);
    Cells cells;
    std::map<std::array<int, 3>, int> unique;
    for (int i = 0; i < 3000; ++i) {
        const std::array<int, 3> c = {u(rng), u(rng), u(rng)};
        // 3000 draws from 11 * 11 * 11 = 1331 cells must repeat; duplicates are skipped so that
        // the expected volume is simply the number of cells.
        if (unique.emplace(c, 0).second) cells.push_back(c);
    }
    GridFixture fixture(cells);
    const auto result = fixture.Convert();
    ASSERT_EQ(result.size(), 1u);
    const auto primitive = result[0].second->GetPrimitive();
    EXPECT_NEAR(primitive->CalcVolume(ON_3dPoint::Origin), double(cells.size()), 1e-6);
    std::map<std::pair<size_t, size_t>, int> balance;
    for (const auto& t : *primitive->GetVertexIndexArray())
        for (int k = 0; k < 3; ++k) {
            // Random cells may touch along just an edge, where a directed edge can occur more than
            // once. So this asks only that each direction occurs as often as its reverse, which
            // still rules out holes.
            ++balance[{t.index[k], t.index[(k + 1) % 3]}];
            --balance[{t.index[(k + 1) % 3], t.index[k]}];
        }
    for (const auto& [edge, count] : balance) ASSERT_EQ(count, 0);
}

TEST(PointGridMeshTest, NoPointsGiveNothing)
{
    GridFixture empty({});
    EXPECT_TRUE(empty.Convert().empty());
    EXPECT_TRUE(KyaConvertPointSetGridToMesh(nullptr).empty());
}

}  // namespace
